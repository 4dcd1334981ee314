# icon_drawing(<svg file> <out var>): the icon's drawing without its outer
# <svg> element, to be placed inside a picture of ours. The set's icons draw
# in the fill their outer element gives, so the caller sets the colour.
function(icon_drawing svg out)
  file(READ ${svg} _text)
  string(FIND "${_text}" "<svg" _open)
  string(SUBSTRING "${_text}" ${_open} -1 _text)
  string(FIND "${_text}" ">" _end)
  math(EXPR _end "${_end} + 1")
  string(SUBSTRING "${_text}" ${_end} -1 _text)
  string(FIND "${_text}" "</svg>" _close REVERSE)
  string(SUBSTRING "${_text}" 0 ${_close} _inner)
  set(${out} "${_inner}" PARENT_SCOPE)
endfunction()
