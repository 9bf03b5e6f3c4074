# A window program without a console, with its icon and version as Explorer shows them. The
# packages (scripts/package-windows.sh) take the build's bin/ folder as it is.
set_target_properties(Sorvel PROPERTIES WIN32_EXECUTABLE ON)
find_program(SORVEL_CONVERT convert REQUIRED)
set(sorvel_ico_sizes 16 24 32 48 64 256)
set(sorvel_ico_sources)
foreach(size ${sorvel_ico_sizes})
  list(APPEND sorvel_ico_sources ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/sorvel.png)
endforeach()
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sorvel.ico
                   COMMAND ${SORVEL_CONVERT} ${sorvel_ico_sources} ${CMAKE_CURRENT_BINARY_DIR}/sorvel.ico
                   DEPENDS ${sorvel_ico_sources} VERBATIM)
string(REPLACE "." "," SORVEL_VERSION_COMMAS "${PROJECT_VERSION}")
configure_file(sorvel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/sorvel.rc @ONLY)
target_sources(Sorvel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/sorvel.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/sorvel.rc PROPERTIES
                            OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/sorvel.ico)
