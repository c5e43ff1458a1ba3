# Writes the linker's dynamic list for the executable: every symbol of the window module's
# dynamic table. The executable exports those it defines, so the module takes them from it:
# what the module leaves undefined, and the inline functions and their statics (service ids,
# counters) that both hold a copy of; one copy of each then serves both. Names the executable
# lacks are ignored.
execute_process(COMMAND ${NM} -D --format=posix ${MODULE}
                OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
set(list "{\n")
foreach(line ${lines})
  string(REGEX REPLACE " .*" "" sym "${line}")
  string(REGEX REPLACE "@.*" "" sym "${sym}")
  string(APPEND list "  \"${sym}\";\n")
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUT}.tmp "${list}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
