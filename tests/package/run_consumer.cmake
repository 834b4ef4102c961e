# Installs the build into a scratch prefix and builds and runs the consumers against it.
# Expects BUILD_DIR, SOURCE_DIR, WORK_DIR and GENERATOR.
file(REMOVE_RECURSE "${WORK_DIR}")
set(PREFIX "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed (${status}):\n${err}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/run_consumers.cmake")
