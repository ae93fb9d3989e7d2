# Test fixture: installs the build into OUT/prefix, builds the Debian package
# into OUT/package and unpacks it into OUT/unpacked, once per test run.
file(REMOVE_RECURSE ${OUT})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()
# The install takes files that the build writes beside the program: after a
# build of the program's target alone, as scripts/run makes it, they are there.
file(REMOVE ${BUILD}/packaging/ondrel.png ${BUILD}/packaging/ondrel.6.gz
  ${BUILD}/packaging/changelog.gz ${BUILD}/packaging/org.example.ondrel.metainfo.xml)
run(${CMAKE_COMMAND} --build ${BUILD} --target ondrel)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/prefix)
run(${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${OUT}/package)
file(GLOB packages ${OUT}/package/ondrel_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${packages}")
endif()
run(dpkg-deb -x ${packages} ${OUT}/unpacked)
