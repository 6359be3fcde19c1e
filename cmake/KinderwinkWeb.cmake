# The web edition's libraries: built for WebAssembly by scripts/web-deps into one prefix, and
# linked by path (emcc turns some -l names into its own downloading ports).
set(KINDERWINK_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "The prefix scripts/web-deps built the WebAssembly libraries into")
if(NOT EXISTS "${KINDERWINK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No WebAssembly libraries in ${KINDERWINK_WEB_PREFIX}: run scripts/web-deps first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${KINDERWINK_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${KINDERWINK_WEB_PREFIX}")

# Emscripten's SDL1-era headers and stand-in libraries stay out of every compile and link.
# Exceptions are WebAssembly's own: with emscripten's JavaScript ones (-fexceptions) every call
# that may throw goes out to a JavaScript wrapper and back, which made building a screen many
# times slower than on the desktop. Every browser the page runs on has them (Chromium 95,
# Firefox 100, Safari 15.2).
add_compile_options(-sUSE_SDL=0 -fwasm-exceptions)
add_link_options(-sUSE_SDL=0 -fwasm-exceptions)

add_library(kw_web_sdl INTERFACE)
target_include_directories(kw_web_sdl SYSTEM INTERFACE "${KINDERWINK_WEB_PREFIX}/include/SDL2"
                                                "${KINDERWINK_WEB_PREFIX}/include")
foreach(lib SDL2_mixer SDL2_image SDL2_ttf freetype SDL2)
  target_link_libraries(kw_web_sdl INTERFACE "${KINDERWINK_WEB_PREFIX}/lib/lib${lib}.a")
endforeach()
add_library(PkgConfig::SDL2 ALIAS kw_web_sdl)
