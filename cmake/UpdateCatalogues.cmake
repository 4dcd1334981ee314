# cmake -DROOT=repo -DPOT=build/locale/kestrel.pot -P UpdateCatalogues.cmake
# Merges the template into every shipped catalogue (data/locale/*/LC_MESSAGES/
# kestrel.po): texts new to the template come in untranslated, changed ones
# fuzzy with their previous text, gone ones obsolete. The translator then
# fills them in; the build offers the language again once none is missing.
find_program(MSGMERGE msgmerge REQUIRED)
file(GLOB _catalogues ${ROOT}/data/locale/*/LC_MESSAGES/kestrel.po)
foreach(_po ${_catalogues})
  execute_process(COMMAND ${MSGMERGE} --update --backup=none --previous --no-location --quiet ${_po} ${POT}
                  RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "msgmerge failed on ${_po}:\n${_err}")
  endif()
  message(STATUS "Updated ${_po}")
endforeach()
