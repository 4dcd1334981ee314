# Included at the end of cmake/AssembleInstall.cmake (SRC, DEST, ROOT set):
# the native build's default icon and splash templates, rendered from the
# pinned icon set into DEST/tarn/images (1024.png, 2732.png), and the build
# status window's loader image copied from the pinned jQuery Mobile package.
set(_bt_svg ${ROOT}/third_party/icons/node_modules/bootstrap-icons/icons/phone.svg)
set(_bt_dir ${DEST}/tarn/images)
file(MAKE_DIRECTORY ${_bt_dir})
find_program(_bt_rsvg rsvg-convert)
if(EXISTS ${_bt_svg} AND _bt_rsvg)
  set(_bt_css ${CMAKE_CURRENT_BINARY_DIR}/build-template.css)
  if(NOT EXISTS ${_bt_css})
    file(WRITE ${_bt_css} "svg { color: #0b5ed7; }\n")
  endif()
  foreach(_size 1024 2732)
    set(_png ${_bt_dir}/${_size}.png)
    if(NOT EXISTS ${_png} OR ${CMAKE_CURRENT_LIST_FILE} IS_NEWER_THAN ${_png})
      execute_process(COMMAND ${_bt_rsvg} --width=${_size} --height=${_size} --keep-aspect-ratio
                              --background-color=white --stylesheet=${_bt_css} --output=${_png} ${_bt_svg}
                      RESULT_VARIABLE _rc ERROR_VARIABLE _err)
      if(NOT _rc EQUAL 0)
        file(REMOVE ${_png})
        message(WARNING "Could not render ${_png}: ${_err}")
      endif()
    endif()
  endforeach()
else()
  message(WARNING "The icon set or rsvg-convert is missing: native build templates not rendered")
endif()
set(_bt_loader ${ROOT}/third_party/web/node_modules/jquery-mobile/dist/images/ajax-loader.gif)
if(EXISTS ${_bt_loader})
  file(COPY ${_bt_loader} DESTINATION ${_bt_dir})
endif()
