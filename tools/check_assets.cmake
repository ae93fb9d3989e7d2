# Runs the asset generator into a fresh folder and fails unless every picture
# it writes equals the committed one byte for byte.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} ${FONT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${status}")
endif()
foreach(name font.bmp morvash128.bmp tiskcolor128.bmp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ASSETS}/${name} ${OUT}/${name}
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name}: the generator's output differs from assets/${name}")
  endif()
  message(STATUS "${name}: identical")
endforeach()
file(REMOVE_RECURSE ${OUT})
