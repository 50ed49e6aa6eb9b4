# MORVEK.SLB from the plug-in's own drawings: `morvek slide previews` writes one slide file per
# preview into WORK, `morvek slide build` gathers them into OUTPUT. Run with -P:
#   cmake -DMORVEK=path/to/morvek -DWORK=folder -DOUTPUT=MORVEK.SLB -P make_slide_library.cmake
foreach(var MORVEK WORK OUTPUT)
    if(NOT ${var})
        message(FATAL_ERROR "make_slide_library.cmake needs -D${var}=...")
    endif()
endforeach()

# Slides of an earlier run must not outlive the previews they were made for.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config)
# The shipped settings file, not the settings of whoever builds.
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)

execute_process(COMMAND ${MORVEK} slide previews ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "morvek slide previews failed (${rc})")
endif()
file(GLOB slides ${WORK}/*.sld)
list(SORT slides)
execute_process(COMMAND ${MORVEK} slide build ${OUTPUT} ${slides} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "morvek slide build failed (${rc})")
endif()
