# The browser program: vantorel.js, vantorel.wasm and vantorel.data (the assets
# and the fonts) beside the page from web/, all in ${CMAKE_BINARY_DIR}/web.
set(VT_WEB_OUT "${CMAKE_BINARY_DIR}/web")

foreach(t ${VT_MODULES})
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${t} BEFORE INTERFACE "${CMAKE_SOURCE_DIR}/src/platform/core/compat_web")
  else()
    target_include_directories(${t} BEFORE PUBLIC "${CMAKE_SOURCE_DIR}/src/platform/core/compat_web")
  endif()
endforeach()
foreach(t ${VT_MODULES} vt_games vt_app vantorel)
  if(TARGET ${t})
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(${t} PRIVATE -fexceptions -sUSE_SDL=0)
    endif()
  endif()
endforeach()
# SDL2, SDL2_ttf (with FreeType) and Box2D from the prefix are linked by the
# modules that use them (CMakeLists.txt).

find_file(VT_FONT_REGULAR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(VT_FONT_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set_target_properties(vantorel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${VT_WEB_OUT}")
target_link_options(vantorel PRIVATE
  -fexceptions -sUSE_SDL=0
  -lopenal -lidbfs.js -lfetch.js
  -sFETCH=1
  -sFULL_ES2=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web
  -sDYNAMIC_EXECUTION=0            # no eval or new Function in the generated code (the page's CSP)
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_vt_host_command,_vt_pref_get,_vt_store_write,_vt_test_call_out,_vt_test_outlines"
  "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,addRunDependency,removeRunDependency"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${VT_FONT_REGULAR}@/assets/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${VT_FONT_BOLD}@/assets/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET vantorel APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/assets")

# The page: copied beside the program.
file(GLOB VT_WEB_PAGE CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
add_custom_target(vt_web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VT_WEB_OUT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VT_WEB_PAGE} "${VT_WEB_OUT}/"
  DEPENDS ${VT_WEB_PAGE})
