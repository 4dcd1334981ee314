# cmake -DROOT=repo -DDEST=build/kestrel -DPOT=build/locale/kestrel.pot
#       [-DDATA_TEXTS=build/locale/data-texts.cpp] -P Catalogues.cmake
# Extracts the program's translatable texts (the sources, and the data's texts
# that kestrel_data_texts wrote as DATA_TEXTS) into a template with xgettext,
# checks every shipped catalogue with msgfmt --check (formats, and one "&"
# accelerator where the text has one), and installs (compiled)
# only the catalogues that translate every text of the template: Preferences
# offers the languages found in the installation's locale folder, so a
# language half translated is not offered.
find_program(XGETTEXT xgettext REQUIRED)
find_program(MSGFMT msgfmt REQUIRED)
find_program(MSGCMP msgcmp REQUIRED)

# The keywords: the translating calls, the markers of texts translated later
# (wxTRANSLATE, N_), and the helpers that translate the literal they are
# given (the translator's Warn, the database import's box, the deploy steps'
# Named, the deploy dialog's Failed, the controller's ShowMessage caption).
file(GLOB_RECURSE _sources RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT _sources)
get_filename_component(_potdir ${POT} DIRECTORY)
file(MAKE_DIRECTORY ${_potdir})
if(DATA_TEXTS)
  list(APPEND _sources ${DATA_TEXTS})
endif()
string(REPLACE ";" "\n" _list "${_sources}")
file(WRITE ${_potdir}/sources.txt "${_list}\n")
execute_process(
  COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --package-name=Kestrel --no-location --sort-output
          -k_ -kTranslate -kT -kTr -kwxTRANSLATE -kwxPLURAL:1,2 -kN_
          -kWarn:2 -kbox:1 -kNamed:1 -kFailed:1 -kShowMessage:2 --add-comments=TRANSLATORS:
          -D ${ROOT} -f ${_potdir}/sources.txt -o ${POT}
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()

# The installation's locale folder: the language names, then the complete catalogues.
if(IS_SYMLINK ${DEST}/locale)
  file(REMOVE ${DEST}/locale)  # an older tree linked the whole folder
endif()
file(REMOVE_RECURSE ${DEST}/locale)
file(MAKE_DIRECTORY ${DEST}/locale)
file(CREATE_LINK ${ROOT}/data/locale/languages.csv ${DEST}/locale/languages.csv SYMBOLIC)
file(GLOB _langs RELATIVE ${ROOT}/data/locale ${ROOT}/data/locale/*)
foreach(lang ${_langs})
  set(_po ${ROOT}/data/locale/${lang}/LC_MESSAGES/kestrel.po)
  if(NOT EXISTS ${_po})
    continue()
  endif()
  execute_process(COMMAND ${MSGFMT} --check --check-accelerators=& -o /dev/null ${_po} RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "The ${lang} catalogue is broken:\n${_err}")
  endif()
  execute_process(COMMAND ${MSGCMP} ${_po} ${POT} RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_QUIET)
  if(_rc EQUAL 0)
    file(MAKE_DIRECTORY ${DEST}/locale/${lang}/LC_MESSAGES)
    execute_process(COMMAND ${MSGFMT} --check --check-accelerators=& -o ${DEST}/locale/${lang}/LC_MESSAGES/kestrel.mo ${_po} RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "msgfmt failed on ${_po}")
    endif()
  else()
    # Missing, untranslated and fuzzy texts all keep the language out.
    string(REGEX MATCHALL "this message (is used but not defined|is untranslated|needs to be reviewed)" _missing "${_err}")
    list(LENGTH _missing _n)
    message(STATUS "The ${lang} catalogue misses ${_n} texts of the program: ${lang} is not offered")
  endif()
endforeach()
