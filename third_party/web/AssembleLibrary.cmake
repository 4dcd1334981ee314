# Included by cmake/AssembleInstall.cmake: copies the pinned framework files
# from node_modules into tarn/library of the installation tree.
set(_nm ${ROOT}/third_party/web/node_modules)
if(NOT EXISTS ${_nm}/jquery/dist/jquery.min.js)
  message(WARNING "Framework packages are missing: run scripts/deps.sh")
  return()
endif()
set(_lib ${DEST}/tarn/library)
if(IS_SYMLINK ${_lib})
  file(REMOVE ${_lib})
endif()
file(MAKE_DIRECTORY ${_lib})
file(COPY ${ROOT}/third_party/web/pwa.js DESTINATION ${_lib})
file(COPY ${_nm}/jquery/dist/jquery.min.js ${_nm}/jquery/dist/jquery.js DESTINATION ${_lib}/jquery)
file(COPY ${_nm}/jquery-mobile/dist/jquery.mobile.min.js ${_nm}/jquery-mobile/dist/jquery.mobile.min.css
          ${_nm}/jquery-mobile/dist/images DESTINATION ${_lib}/jqm14)
file(COPY ${_nm}/bootstrap/dist/css/bootstrap.min.css ${_nm}/bootstrap/dist/js/bootstrap.min.js
          ${_nm}/bootstrap/dist/js/bootstrap.bundle.min.js DESTINATION ${_lib}/bootstrap5)
file(COPY ${_nm}/@popperjs/core/dist/umd/popper.min.js DESTINATION ${_lib}/popper)
# SQLite for pages whose browser has no WebSQL: the asm.js build, which the
# runtime loads as a plain script (no WebAssembly fetch, so file:// pages work).
if(EXISTS ${_nm}/sql.js/dist/sql-asm.js)
  file(COPY ${_nm}/sql.js/dist/sql-asm.js ${_nm}/sql.js/LICENSE DESTINATION ${_lib}/sqljs)
else()
  message(WARNING "sql.js is missing from third_party/web: run scripts/deps.sh")
endif()
foreach(_licence jquery/LICENSE.txt bootstrap/LICENSE @popperjs/core/LICENSE.md)
  if(EXISTS ${_nm}/${_licence})
    get_filename_component(_pkg ${_licence} DIRECTORY)
    string(REPLACE "@popperjs/core" "popper" _pkg ${_pkg})
    string(REPLACE "bootstrap" "bootstrap5" _pkg ${_pkg})
    file(COPY ${_nm}/${_licence} DESTINATION ${_lib}/${_pkg})
  endif()
endforeach()
