# The packaged program under wine: the zip unpacked, driven on Xvfb with real input events, the
# probe loaded as on Linux.
add_library(sorvel_widget_probe MODULE widget_probe.cpp)
target_link_libraries(sorvel_widget_probe PRIVATE Qt6::Widgets)
set_target_properties(sorvel_widget_probe PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/e2e_plugins/generic)

add_test(NAME e2e.wine_copy_road
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_copy_road.sh ${CMAKE_BINARY_DIR}
                 $<TARGET_FILE:sorvel_widget_probe>)
set_tests_properties(e2e.wine_copy_road PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
                     ENVIRONMENT "SORVEL_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots")
