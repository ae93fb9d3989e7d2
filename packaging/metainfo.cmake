# Writes the AppStream metainfo OUT from the template IN, its releases from
# CHANGELOG: one <release> per "## X.Y.Z (YYYY-MM-DD)" heading, newest first
# as the changelog has them, described by the paragraph under the heading.
#   cmake -DIN=... -DOUT=... -DCHANGELOG=... -DONDREL_WEBSITE=... -P metainfo.cmake
file(STRINGS ${CHANGELOG} lines ENCODING UTF-8)
set(ONDREL_RELEASES "")
set(paragraph "")
set(state none) # heading: waiting for its paragraph; text: inside it
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
    set(state heading)
  elseif(state STREQUAL "heading" AND NOT line STREQUAL "")
    set(paragraph "${line}")
    set(state text)
  elseif(state STREQUAL "text" AND NOT line STREQUAL "")
    string(APPEND paragraph " ${line}")
  elseif(state STREQUAL "text")
    # Markdown's code marks go; what XML reserves is escaped.
    string(REPLACE "`" "" paragraph "${paragraph}")
    string(REPLACE "&" "&amp;" paragraph "${paragraph}")
    string(REPLACE "<" "&lt;" paragraph "${paragraph}")
    string(REPLACE ">" "&gt;" paragraph "${paragraph}")
    string(APPEND ONDREL_RELEASES "    <release version=\"${version}\" date=\"${date}\">\n"
      "      <description>\n        <p>${paragraph}</p>\n      </description>\n    </release>\n")
    set(state none)
  endif()
endforeach()
if(ONDREL_RELEASES STREQUAL "")
  message(FATAL_ERROR "no release heading (## X.Y.Z (YYYY-MM-DD)) in ${CHANGELOG}")
endif()
string(REGEX REPLACE "\n$" "" ONDREL_RELEASES "${ONDREL_RELEASES}")
configure_file(${IN} ${OUT} @ONLY)
