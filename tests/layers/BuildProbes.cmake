# Builds each include probe twice: against a library that must not see the
# header (the build has to fail on that header) and against one that may
# (it has to succeed, so the header exists and the failure means something).
# Run with -DBUILD_DIR=... -DPROBES=name1;name2;...
set(_failed 0)
foreach(_probe IN LISTS PROBES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_${_probe}_allowed
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    message(SEND_ERROR "${_probe}: the include does not build where it is allowed:\n${_out}")
    set(_failed 1)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_${_probe}_denied
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_rc EQUAL 0)
    message(SEND_ERROR "${_probe}: the include builds where the layers forbid it")
    set(_failed 1)
  elseif(NOT _out MATCHES "(No such file or directory|file not found)")
    message(SEND_ERROR "${_probe}: the build failed for another reason:\n${_out}")
    set(_failed 1)
  else()
    message(STATUS "${_probe}: refused by the compiler")
  endif()
endforeach()
