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
  if(e STREQUAL "locale")
    continue()  # the catalogues step lays it out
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

# The installation's node modules are a folder of links: the packages its
# scripts reach (cmake/NpmReach.js; node/packages.txt says what requires
# each), and npm of the machine (the Electron commands run its entry script).
if(_npm_root AND IS_DIRECTORY ${SRC}/node/node_modules)
  if(IS_SYMLINK ${DEST}/node/node_modules)
    file(REMOVE ${DEST}/node/node_modules)
  endif()
  execute_process(COMMAND ${_node} ${ROOT}/cmake/NpmReach.js ${SRC}/node
                  OUTPUT_VARIABLE _reached RESULT_VARIABLE _reach_rc)
  if(NOT _reach_rc EQUAL 0)
    message(FATAL_ERROR "Cannot list the node packages the tool service reaches")
  endif()
  file(WRITE ${DEST}/node/packages.txt.new "${_reached}")
  file(COPY_FILE ${DEST}/node/packages.txt.new ${DEST}/node/packages.txt ONLY_IF_DIFFERENT)
  file(REMOVE ${DEST}/node/packages.txt.new)
  string(REGEX MATCHALL "(^|\n)node_modules/(@[^/\t\n]+/)?[^/\t\n]+\t" _tops "${_reached}")
  set(_wanted npm)
  foreach(t ${_tops})
    string(REGEX REPLACE "^\n?node_modules/(.*)\t$" "\\1" t "${t}")
    list(APPEND _wanted ${t})
  endforeach()
  # Links of packages no longer reached go.
  file(MAKE_DIRECTORY ${DEST}/node/node_modules)
  file(GLOB _have RELATIVE ${DEST}/node/node_modules ${DEST}/node/node_modules/* ${DEST}/node/node_modules/@*/*)
  foreach(h ${_have})
    if(IS_SYMLINK ${DEST}/node/node_modules/${h})
      list(FIND _wanted ${h} _i)
      if(_i EQUAL -1)
        file(REMOVE ${DEST}/node/node_modules/${h})
      endif()
    endif()
  endforeach()
  foreach(m ${_wanted})
    if(m STREQUAL "npm")
      continue()
    endif()
    get_filename_component(_scope ${m} DIRECTORY)
    if(_scope)
      if(IS_SYMLINK ${DEST}/node/node_modules/${_scope})
        file(REMOVE ${DEST}/node/node_modules/${_scope})
      endif()
      file(MAKE_DIRECTORY ${DEST}/node/node_modules/${_scope})
    endif()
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

# The native build's picture templates and the status window's loader image.
if(EXISTS ${ROOT}/third_party/icons/RenderBuildTemplates.cmake)
  include(${ROOT}/third_party/icons/RenderBuildTemplates.cmake)
endif()
