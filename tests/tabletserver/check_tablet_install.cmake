# Installs the tablet component into a fresh prefix and checks that the
# driver, the server and the registration tool are there, and that the
# server was registered with its installed path; stages the udev rule.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{HOLLENBRAK_CLASSES} ${WORK}/classes.ini)
unset(ENV{DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component tablet --prefix ${WORK}/prefix
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${out}${err}")
endif()
foreach(f bin/hollenbrak-regsvr lib/hollenbrak/libhollenbrak_wintab.so lib/hollenbrak/libwintab32.so.1)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
if(NOT EXISTS ${WORK}/classes.ini)
  message(FATAL_ERROR "the server was not registered: ${out}${err}")
endif()
file(READ ${WORK}/classes.ini registry)
if(NOT registry MATCHES "hollenbrak_wintab\\.hollenbrak_wintab"
   OR NOT registry MATCHES "Library=${WORK}/prefix/lib/hollenbrak/libhollenbrak_wintab\\.so")
  message(FATAL_ERROR "unexpected registry:\n${registry}")
endif()

# A staged install for a package registers nothing.
file(REMOVE ${WORK}/classes.ini)
set(ENV{DESTDIR} ${WORK}/stage)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component tablet --prefix /usr
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR EXISTS ${WORK}/classes.ini OR NOT EXISTS ${WORK}/stage/usr/lib/hollenbrak/libwintab32.so.1)
  message(FATAL_ERROR "staged install: ${result} ${out}${err}")
endif()

# The udev rule, staged where udev reads rules, granting the seat's user access.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component udev --prefix /usr
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(rule ${WORK}/stage/etc/udev/rules.d/70-hollenbrak-tablet.rules)
if(NOT result EQUAL 0 OR NOT EXISTS ${rule})
  message(FATAL_ERROR "udev rule not staged: ${result} ${out}${err}")
endif()
file(READ ${rule} rules)
if(NOT rules MATCHES "ENV{ID_INPUT_TABLET}==\"1\", TAG\\+=\"uaccess\"")
  message(FATAL_ERROR "unexpected udev rule:\n${rules}")
endif()
