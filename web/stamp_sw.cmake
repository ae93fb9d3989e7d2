# Writes the built site's service worker: web/sw.js with the build's id and
# each file's SHA-256, so every build is a new worker that keeps exactly its
# own files. cmake -DSITE=<site folder> -DTEMPLATE=<web/sw.js> -P stamp_sw.cmake
set(files index.html index.js index.wasm index.data manifest.webmanifest icon-192.png icon-512.png)
set(digests)
set(entries)
foreach(file ${files})
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND digests ${digest})
  list(APPEND entries "'${file}': '${digest}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 ONDREL_BUILD)
list(JOIN entries ",\n  " ONDREL_FILES)
set(ONDREL_FILES "{\n  ${ONDREL_FILES}\n}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
