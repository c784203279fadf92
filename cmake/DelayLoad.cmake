# Delay-loaded system DLLs for the Windows program. Windows looks for a DLL
# that is not one of its KnownDLLs in the program's own folder first, so a
# version.dll lying beside velinfo.exe in Downloads would be loaded at start.
# Delay-loaded, such a DLL is loaded by LoadLibrary at its first call, after
# the program has limited the search to System32 (SetDefaultDllDirectories,
# src/platform/windows/dll_search.cpp). mingw's ld has no dependent-load
# flags to set instead.
#
# velinfo_delay_load(OUT dll...): OUT lists, for each DLL named (version,
# uxtheme, ...), a delay-import library made by dlltool from the exports of
# mingw-w64's own import library for it.
function(velinfo_delay_load out)
  set(libraries)
  foreach(dll IN LISTS ARGN)
    find_library(velinfo_import_${dll} NAMES lib${dll}.a REQUIRED NO_DEFAULT_PATH
                 PATHS /usr/x86_64-w64-mingw32/lib)
    execute_process(COMMAND ${CMAKE_NM} ${velinfo_import_${dll}} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot read the exports of ${velinfo_import_${dll}}")
    endif()
    string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" imports "${symbols}")
    list(TRANSFORM imports REPLACE " I __imp_" "")
    list(REMOVE_DUPLICATES imports)
    list(SORT imports)
    list(JOIN imports "\n" exports)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/delay/${dll}.def)
    file(WRITE ${def} "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/delay/lib${dll}_delay.a)
    add_custom_command(OUTPUT ${lib}
      # A temporary prefix of its own: dlltool's default holds its process id.
      COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-delaylib ${lib} --dllname ${dll}.dll
              --temp-prefix ${dll}_delay
      DEPENDS ${def} VERBATIM)
    list(APPEND libraries ${lib})
  endforeach()
  add_custom_target(velinfo_delay_libraries DEPENDS ${libraries})
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()
