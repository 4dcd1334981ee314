# cmake -DSRC=data -DDEST=build/kestrel -DROOT=repo -P AssembleInstall.cmake
file(MAKE_DIRECTORY ${DEST})
file(WRITE ${DEST}/kestrel.install "Kestrel installation tree\n")

function(link_entry from to)
  if(IS_SYMLINK ${to} OR EXISTS ${to})
    if(IS_SYMLINK ${to})
      file(READ_SYMLINK ${to} _old)
      if(_old STREQUAL ${from})
        return()
      endif()
    endif()
    file(REMOVE_RECURSE ${to})
  endif()
  file(CREATE_LINK ${from} ${to} SYMBOLIC)
endfunction()

# The machine's npm, linked into node/node_modules below.
find_path(_npm_root npm/bin/npm-cli.js PATHS /usr/lib/node_modules /usr/local/lib/node_modules NO_DEFAULT_PATH)

# Folders that get extra content of the build are real folders of links.
set(_mixed images node tarn toolbox)
file(GLOB _entries RELATIVE ${SRC} ${SRC}/*)
foreach(e ${_entries})
  if(e STREQUAL "CMakeLists.txt")
    continue()
  endif()
  list(FIND _mixed ${e} _i)
  if(_i GREATER -1 AND IS_DIRECTORY ${SRC}/${e})
    if(IS_SYMLINK ${DEST}/${e})
      file(REMOVE ${DEST}/${e})
    endif()
    file(MAKE_DIRECTORY ${DEST}/${e})
    file(GLOB _sub RELATIVE ${SRC}/${e} ${SRC}/${e}/*)
    foreach(s ${_sub})
      if(e STREQUAL "tarn" AND s STREQUAL "images")
        continue()  # a folder of links of its own, below
      endif()
      if(_npm_root AND "${e}/${s}" STREQUAL "node/node_modules")
        continue()
      endif()
      link_entry(${SRC}/${e}/${s} ${DEST}/${e}/${s})
    endforeach()
  else()
    link_entry(${SRC}/${e} ${DEST}/${e})
  endif()
endforeach()

# tarn/images gets pictures of the build too: a real folder of links.
if(IS_SYMLINK ${DEST}/tarn/images)
  file(REMOVE ${DEST}/tarn/images)
endif()
if(IS_DIRECTORY ${SRC}/tarn/images)
  file(MAKE_DIRECTORY ${DEST}/tarn/images)
  file(GLOB _timg RELATIVE ${SRC}/tarn/images ${SRC}/tarn/images/*)
  foreach(s ${_timg})
    link_entry(${SRC}/tarn/images/${s} ${DEST}/tarn/images/${s})
  endforeach()
endif()

# The installation's Node.js is the machine's.
find_program(_node node REQUIRED)
file(MAKE_DIRECTORY ${DEST}/node)
if(NOT IS_DIRECTORY ${DEST}/node/bin OR IS_SYMLINK ${DEST}/node/bin)
  file(REMOVE ${DEST}/node/bin)
  file(MAKE_DIRECTORY ${DEST}/node/bin)
endif()
link_entry(${_node} ${DEST}/node/bin/node)

# npm of the machine joins the installation's node modules (the Electron
# commands run its entry script), which become a folder of links for it.
if(_npm_root AND IS_DIRECTORY ${SRC}/node/node_modules)
  if(IS_SYMLINK ${DEST}/node/node_modules)
    file(REMOVE ${DEST}/node/node_modules)
  endif()
  file(MAKE_DIRECTORY ${DEST}/node/node_modules)
  file(GLOB _modules RELATIVE ${SRC}/node/node_modules ${SRC}/node/node_modules/* ${SRC}/node/node_modules/.*)
  foreach(m ${_modules})
    link_entry(${SRC}/node/node_modules/${m} ${DEST}/node/node_modules/${m})
  endforeach()
  link_entry(${_npm_root}/npm ${DEST}/node/node_modules/npm)
endif()

# The certificate bundle the HTTP client trusts.
if(EXISTS /etc/ssl/certs/ca-certificates.crt)
  link_entry(/etc/ssl/certs/ca-certificates.crt ${DEST}/cacert.pem)
endif()

# Framework libraries copied from the pinned npm packages, when installed.
if(EXISTS ${ROOT}/third_party/web/AssembleLibrary.cmake)
  include(${ROOT}/third_party/web/AssembleLibrary.cmake)
endif()

# Toolbox icons rendered from the pinned icon set, when installed.
if(EXISTS ${ROOT}/third_party/icons/RenderIcons.cmake)
  include(${ROOT}/third_party/icons/RenderIcons.cmake)
endif()

# The project explorer's button pictures, rendered from the same icon set.
if(EXISTS ${ROOT}/third_party/icons/RenderExplorerIcons.cmake)
  include(${ROOT}/third_party/icons/RenderExplorerIcons.cmake)
endif()
# The code editor's white text cursor, rendered from the same icon set.
if(EXISTS ${ROOT}/third_party/icons/RenderCodeCursor.cmake)
  include(${ROOT}/third_party/icons/RenderCodeCursor.cmake)
endif()
# The main window's images rendered from the same icon set.
if(EXISTS ${ROOT}/third_party/icons/RenderFrameIcons.cmake)
  include(${ROOT}/third_party/icons/RenderFrameIcons.cmake)
endif()
# The editor bar's and the tab close buttons' pictures, from the same set.
if(EXISTS ${ROOT}/third_party/icons/RenderEditorIcons.cmake)
  include(${ROOT}/third_party/icons/RenderEditorIcons.cmake)
endif()

# The twists, the grid tile, the splash and the web-app defaults, likewise.
if(EXISTS ${ROOT}/third_party/icons/RenderPictures.cmake)
  include(${ROOT}/third_party/icons/RenderPictures.cmake)
endif()

# The licence notices of the npm packages shipped or copied into applications.
execute_process(COMMAND ${_node} ${ROOT}/cmake/WriteNotices.js ${DEST}/ThirdPartyNotices.txt
                        ${ROOT}/third_party/web ${ROOT}/third_party/icons ${ROOT}/data/node
                RESULT_VARIABLE _notices)
if(NOT _notices EQUAL 0)
  message(FATAL_ERROR "The third-party notices could not be written")
endif()

# The native build's picture templates and the status window's loader image.
if(EXISTS ${ROOT}/third_party/icons/RenderBuildTemplates.cmake)
  include(${ROOT}/third_party/icons/RenderBuildTemplates.cmake)
endif()
