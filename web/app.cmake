# What makes a page folder an installable app that plays offline: the
# manifest, app.js, the icons (a desktop build's, with a clear ground, and
# full-bleed ones a phone's launcher cuts to its shape) and the service worker
# that keeps every file the page loads.
#   cascade_web_app(SITE MODULE_TARGET PAGE...)  PAGE: the folder's page files,
#   made elsewhere; the outputs made here are in CASCADE_WEB_APP_OUTPUTS.
get_filename_component(CASCADE_HOST_MASKABLE ${CASCADE_HOST_ICONS}/../maskable ABSOLUTE)

function(cascade_web_app site module)
  set(outputs "")
  foreach(f manifest.webmanifest app.js)
    add_custom_command(OUTPUT ${site}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${site}/${f}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${f})
    list(APPEND outputs ${site}/${f})
  endforeach()
  set(icons "")
  foreach(kind any maskable)
    if(kind STREQUAL "any")
      set(sizes 128 192 256 512)
      set(from ${CASCADE_HOST_ICONS})
      set(suffix "")
    else()
      set(sizes 192 512)
      set(from ${CASCADE_HOST_MASKABLE})
      set(suffix "-maskable")
    endif()
    foreach(size ${sizes})
      if(NOT EXISTS ${from}/${size}x${size}/apps/cascade.png)
        message(FATAL_ERROR "web build: no ${size}px ${kind} icon in ${from}; build a desktop preset's "
                            "cascade_icons again")
      endif()
      set(icon icons/cascade-${size}${suffix}.png)
      add_custom_command(OUTPUT ${site}/${icon}
        COMMAND ${CMAKE_COMMAND} -E copy ${from}/${size}x${size}/apps/cascade.png ${site}/${icon}
        DEPENDS ${from}/${size}x${size}/apps/cascade.png)
      list(APPEND outputs ${site}/${icon})
      list(APPEND icons ${icon})
    endforeach()
  endforeach()
  # Written once everything it keeps is in place, under a version made of
  # their contents.
  set(keep index.html manifest.webmanifest app.js cascade.js cascade.wasm cascade.data ${icons})
  foreach(page ${ARGN})
    file(RELATIVE_PATH name ${site} ${page})
    list(APPEND keep ${name})
  endforeach()
  list(REMOVE_DUPLICATES keep)
  add_custom_command(OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/web/sw.js -DSITE=${site} "-DFILES=${keep}"
            -P ${CMAKE_SOURCE_DIR}/web/stamp_sw.cmake
    DEPENDS ${module} ${outputs} ${ARGN} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/stamp_sw.cmake
    COMMENT "Stamping the service worker of ${site}" VERBATIM)
  list(APPEND outputs ${site}/sw.js)
  set(CASCADE_WEB_APP_OUTPUTS ${outputs} PARENT_SCOPE)
endfunction()
