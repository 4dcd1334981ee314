# Included at the end of cmake/AssembleInstall.cmake (DEST, ROOT set):
# renders the code editor's white text cursor for the reverse theme from the
# pinned icon set into DEST/images/white_beam_cursor.png. The picture is
# 10 x 20 pixels, so the beam's middle lies on the cursor's hot spot (5, 10).
set(_cc_svg ${ROOT}/third_party/icons/node_modules/bootstrap-icons/icons/cursor-text.svg)
set(_cc_png ${DEST}/images/white_beam_cursor.png)
find_program(_cc_rsvg rsvg-convert)
if(NOT EXISTS ${_cc_svg} OR NOT _cc_rsvg)
  message(WARNING "The icon set or rsvg-convert is missing: no white text cursor")
  return()
endif()
if(EXISTS ${_cc_png} AND NOT ${_cc_svg} IS_NEWER_THAN ${_cc_png} AND NOT ${CMAKE_CURRENT_LIST_FILE} IS_NEWER_THAN ${_cc_png})
  return()
endif()
set(_cc_css ${CMAKE_CURRENT_BINARY_DIR}/code-cursor.css)
file(WRITE ${_cc_css} "svg { color: #ffffff; }\n")
file(MAKE_DIRECTORY ${DEST}/images)
execute_process(COMMAND ${_cc_rsvg} --width=10 --height=20 --stylesheet=${_cc_css} --output=${_cc_png} ${_cc_svg}
                RESULT_VARIABLE _cc_rc ERROR_VARIABLE _cc_err)
if(NOT _cc_rc EQUAL 0)
  file(REMOVE ${_cc_png})
  message(WARNING "Could not render the white text cursor: ${_cc_err}")
endif()
