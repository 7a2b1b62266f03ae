# The installer executable and the link set that tests share with it.
#
# Areas that embed a file built here (7z.dll, StackBlur.dll, the payload) announce it:
#   set_property(GLOBAL APPEND PROPERTY INSTALLER_RESOURCE_FILES <absolute path>)
#   set_property(GLOBAL APPEND PROPERTY INSTALLER_RESOURCE_TARGETS <target>)
# resources/installer.rc names such files relative to the build tree.
if(NOT WIN32)
  return()
endif()

# The wizard and the kit are linked whole below; the rest resolve each other in a group.
set(group_members "")
foreach(lib effects shell runtime wizard_core kit_core effects_core shell_core runtime_core
            archiver_core blur_core)
  if(TARGET ${lib})
    list(APPEND group_members ${lib})
  endif()
endforeach()

# gdiplus.dll is not one of Windows' known DLLs: the manifest names its side-by-side
# assembly, so the loader takes it from the system's store and never from the
# installer's own folder (a downloads folder where a planted copy could wait). A
# delayed import would do the same, but the 64-bit delay-load thunk does not keep
# the floating-point argument registers, so GDI+ calls bound at their first use
# (GdipCreateMatrix2 among them) would get zeros for their first arguments.
list(JOIN group_members "," group_list)

add_library(installer_libs INTERFACE)
# The wizard and the kit register their handlers, forms and unit kinds from static
# objects that nothing names: take every object of those two libraries.
foreach(lib wizard kit)
  if(TARGET ${lib})
    target_link_libraries(installer_libs INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endif()
endforeach()
if(group_members)
  target_link_libraries(installer_libs INTERFACE "$<LINK_GROUP:RESCAN,${group_list}>")
endif()
target_link_libraries(installer_libs INTERFACE
  gdiplus ole32 oleaut32 uuid shell32 shlwapi comctl32 comdlg32 advapi32 gdi32 user32 kernel32 msimg32 dwmapi)
target_include_directories(installer_libs INTERFACE ${CMAKE_SOURCE_DIR})

get_property(resource_files GLOBAL PROPERTY INSTALLER_RESOURCE_FILES)
get_property(resource_targets GLOBAL PROPERTY INSTALLER_RESOURCE_TARGETS)
# Every file under resources/ may be embedded: a changed picture re-embeds too.
file(GLOB_RECURSE resource_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
list(REMOVE_ITEM resource_scripts ${CMAKE_SOURCE_DIR}/resources/installer.rc)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/installer.rc PROPERTIES
  OBJECT_DEPENDS "${resource_files};${resource_scripts}")

# A program other than the installer that embeds the installer's own resources
# (resources/installer.rc) and rebuilds them when a file built in the tree changes.
function(embed_installer_resources target)
  get_property(resource_files GLOBAL PROPERTY INSTALLER_RESOURCE_FILES)
  get_property(resource_targets GLOBAL PROPERTY INSTALLER_RESOURCE_TARGETS)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/resources/installer.rc)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:RC>:-I${CMAKE_SOURCE_DIR}/resources -I${CMAKE_BINARY_DIR}>)
  if(resource_targets)
    add_dependencies(${target} ${resource_targets})
  endif()
  set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/installer.rc TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${resource_files}")
endfunction()

add_executable(setup WIN32 ${CMAKE_SOURCE_DIR}/platform/runtime/entry/winmain.cpp
                           ${CMAKE_SOURCE_DIR}/resources/installer.rc)
target_link_libraries(setup PRIVATE installer_libs)
target_link_options(setup PRIVATE -s)
set_property(TARGET setup APPEND PROPERTY LINK_OPTIONS -mwindows)
target_compile_options(setup PRIVATE $<$<COMPILE_LANGUAGE:RC>:-I${CMAKE_SOURCE_DIR}/resources -I${CMAKE_BINARY_DIR}>)
if(resource_targets)
  add_dependencies(setup ${resource_targets})
endif()

# The product's PE headers: a 32-bit GUI program importing only system DLLs.
add_test(NAME pe_headers COMMAND ${CMAKE_SOURCE_DIR}/tools/check-pe.sh $<TARGET_FILE:setup>
         ${CMAKE_SIZEOF_VOID_P})
