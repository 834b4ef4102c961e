# Builds the consumer project against the leap package in PREFIX, once per component, and runs
# it. The core's consumer must configure with none of the chart's libraries to be found: finding
# any of them is switched off for it, so a core that still needed one fails here.
# Expects PREFIX, SOURCE_DIR, WORK_DIR and GENERATOR (the build's own); included by the scripts
# of the package tests.
function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step} failed (${status}):\n${out}\n${err}")
  endif()
  message("${out}")
endfunction()

set(chart_only_packages PNG ZLIB Freetype PkgConfig)
foreach(component core chart)
  set(hidden)
  if(component STREQUAL "core")
    foreach(package IN LISTS chart_only_packages)
      list(APPEND hidden -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
    endforeach()
  endif()
  set(build "${WORK_DIR}/${component}")
  run("configure (${component})" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
      "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_BUILD_TYPE=Release -DLEAP_COMPONENT=${component}
      ${hidden})
  run("build (${component})" "${CMAKE_COMMAND}" --build "${build}" --config Release)
  # A multi-configuration generator puts the program in its configuration's folder.
  set(program "${build}/leap_consumer")
  if(EXISTS "${build}/Release/leap_consumer")
    set(program "${build}/Release/leap_consumer")
  endif()
  run("run (${component})" "${program}")
endforeach()
