/*
 * The design page's side of the design editor. The editor only runs
 * expressions on Tarn.designEditor: it draws selection frames, position lines
 * and the drop-target mark through it, and reads back the load token, the
 * ready flag and the rectangle of every element of the form. The page shows
 * one form at the top-left corner of the view, so form coordinates are page
 * pixels, the same as the editor's mouse points.
 *
 * Plain DOM, no library: it loads before the page's own inline script and
 * must be complete as soon as it has run.
 */
(function (root) {
  'use strict';

  var Tarn = root.Tarn || {};
  root.Tarn = Tarn;
  var document = root.document;

  // Frames reach this far beyond an element; the editor's grab zones are the
  // outer HANDLE pixels of a resizable frame.
  var GROW_RESIZABLE = 4;
  var GROW_FIXED = 1;
  var HANDLE = 7;
  var COLOUR = '#0b5ed7';
  var TARGET_COLOUR = '#d67834';
  // The editor's zoom hides everything inside elements of this class.
  var LAYER_CLASS = '-tarn-frame-base';

  var frames = {};       // id -> {el, box, resizable}
  var moved = {};        // id -> the element's own geometry before the first setFrameRect
  var posLines = null;   // {id, box}
  var targetBox = null;
  var layer = null;

  function form() {
    var forms = document.getElementsByClassName('tarn-form');
    for (var i = 0; i < forms.length; i++)
      if (root.getComputedStyle(forms[i]).display !== 'none') return forms[i];
    return forms[0] || document.body;
  }

  function origin() {
    var r = form().getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  }

  function rectOf(el, o) {
    var r = el.getBoundingClientRect();
    return [r.left - o.left, r.top - o.top, r.width, r.height];
  }

  function toRect(value) {
    if (!value || value.length < 4) return null;
    var r = [];
    for (var i = 0; i < 4; i++) {
      var n = Number(value[i]);
      if (!isFinite(n)) return null;
      r.push(n);
    }
    return r;
  }

  function element(id) {
    return id === undefined || id === null || id === '' ? null : document.getElementById(String(id));
  }

  // The layer lies over the form in document coordinates; its own origin is
  // the form's top-left corner, so the boxes in it use form coordinates.
  function theLayer() {
    if (!layer || !layer.parentNode) {
      layer = document.createElement('div');
      layer.className = LAYER_CLASS;
      layer.setAttribute('data-tarn-design', 'layer');
      layer.style.cssText = 'position:absolute;width:0;height:0;overflow:visible;pointer-events:none;' +
        'z-index:2147483647;margin:0;padding:0;border:0;';
      document.body.appendChild(layer);
    }
    var o = origin();
    layer.style.left = (o.left + root.pageXOffset) + 'px';
    layer.style.top = (o.top + root.pageYOffset) + 'px';
    return layer;
  }

  function box(kind, r, css) {
    var b = document.createElement('div');
    b.setAttribute('data-tarn-design', kind);
    b.style.cssText = 'position:absolute;box-sizing:border-box;pointer-events:none;margin:0;padding:0;' + (css || '');
    place(b, r);
    theLayer().appendChild(b);
    return b;
  }

  function place(b, r) {
    b.style.left = r[0] + 'px';
    b.style.top = r[1] + 'px';
    b.style.width = Math.max(0, r[2]) + 'px';
    b.style.height = Math.max(0, r[3]) + 'px';
  }

  function remove(b) {
    if (b && b.parentNode) b.parentNode.removeChild(b);
  }

  function frameRect(r, resizable) {
    var g = resizable ? GROW_RESIZABLE : GROW_FIXED;
    return [r[0] - g, r[1] - g, r[2] + 2 * g, r[3] + 2 * g];
  }

  // Eight handles, clockwise from the top-left corner, inside the grab zones.
  function addHandles(frameBox, w, h) {
    for (var i = 0; i < 8; i++) {
      var hd = document.createElement('div');
      hd.setAttribute('data-tarn-design', 'handle');
      hd.style.cssText = 'position:absolute;box-sizing:border-box;width:' + HANDLE + 'px;height:' + HANDLE +
        'px;background:#ffffff;border:1px solid ' + COLOUR + ';';
      frameBox.appendChild(hd);
    }
    placeHandles(frameBox, w, h);
  }

  // Handles follow their frame at every resize step.
  function placeHandles(frameBox, w, h) {
    var spots = [[0, 0], [(w - HANDLE) / 2, 0], [w - HANDLE, 0], [w - HANDLE, (h - HANDLE) / 2],
                 [w - HANDLE, h - HANDLE], [(w - HANDLE) / 2, h - HANDLE], [0, h - HANDLE], [0, (h - HANDLE) / 2]];
    var handles = frameBox.querySelectorAll('[data-tarn-design="handle"]');
    for (var i = 0; i < handles.length && i < spots.length; i++) {
      handles[i].style.left = (spots[i][0] - 1) + 'px';
      handles[i].style.top = (spots[i][1] - 1) + 'px';
    }
  }

  function drawFrame(id, el, r, resizable) {
    var old = frames[id];
    if (old) remove(old.box);
    var f = frameRect(r, resizable);
    var b = box('frame', f, 'border:1px ' + (resizable ? 'solid ' : 'dashed ') + COLOUR + ';');
    b.setAttribute('data-id', String(id));
    if (resizable) addHandles(b, f[2], f[3]);
    frames[id] = { el: el, box: b, resizable: resizable };
  }

  function clearFrames() {
    for (var id in frames) remove(frames[id].box);
    frames = {};
  }

  // Guide lines along the element's four edges, across the whole form.
  function drawPosLines(id, r) {
    removePosLines();
    var o = origin();
    var across = 'border:0 dotted ' + COLOUR + ';border-top-width:1px;';
    var down = 'border:0 dotted ' + COLOUR + ';border-left-width:1px;';
    posLines = { id: String(id), boxes: [
      box('posline', [0, r[1], o.width, 1], across),
      box('posline', [0, r[1] + r[3], o.width, 1], across),
      box('posline', [r[0], 0, 1, o.height], down),
      box('posline', [r[0] + r[2], 0, 1, o.height], down)] };
  }

  function removePosLines() {
    if (!posLines) return;
    for (var i = 0; i < posLines.boxes.length; i++) remove(posLines.boxes[i]);
    posLines = null;
  }

  // Shows the element itself at r: a translation in front of its own
  // transform, and its width and height changed by the difference, so that
  // it works for any positioning and box sizing.
  function showAt(id, el, r) {
    var key = String(id);
    var m = moved[key];
    if (!m) {
      var style = root.getComputedStyle(el);
      m = moved[key] = {
        rect: rectOf(el, origin()),
        transform: style.transform && style.transform !== 'none' ? ' ' + style.transform : '',
        width: parseFloat(style.width) || 0,
        height: parseFloat(style.height) || 0
      };
    }
    el.style.transform = 'translate(' + (r[0] - m.rect[0]) + 'px, ' + (r[1] - m.rect[1]) + 'px)' + m.transform;
    if (r[2] !== m.rect[2]) el.style.width = Math.max(0, m.width + r[2] - m.rect[2]) + 'px';
    if (r[3] !== m.rect[3]) el.style.height = Math.max(0, m.height + r[3] - m.rect[3]) + 'px';
  }

  var editor = {
    // The page assigns its load token; until then the empty text, which never
    // matches a token.
    uuid: '',
    loaded: false,

    select: function (list) {
      clearFrames();
      var shown = 0;
      if (!list || typeof list.length !== 'number') return shown;
      var o = origin();
      for (var i = 0; i < list.length; i++) {
        var item = list[i];
        var id = Array.isArray(item) ? item[0] : item;
        var el = element(id);
        if (!el) continue;
        drawFrame(String(id), el, rectOf(el, o), Array.isArray(item) && item[1] === true);
        shown++;
      }
      return shown;
    },

    // `moving` (true for a move, absent for a resize) draws the same.
    setFrameRect: function (id, rect) {
      var el = element(id);
      var r = toRect(rect);
      if (!el || !r) return false;
      showAt(id, el, r);
      var f = frames[String(id)];
      if (f) {
        var fr = frameRect(r, f.resizable);
        place(f.box, fr);
        if (f.resizable) placeHandles(f.box, fr[2], fr[3]);
      }
      if (posLines && posLines.id === String(id)) drawPosLines(id, r);
      return true;
    },

    target: function (id) {
      var el = element(id);
      remove(targetBox);
      targetBox = null;
      if (!el) return false;
      targetBox = box('target', rectOf(el, origin()),
        'border:2px solid ' + TARGET_COLOUR + ';background:rgba(214,120,52,0.15);');
      return true;
    },

    removeTarget: function () {
      remove(targetBox);
      targetBox = null;
      return true;
    },

    createPosLines: function (id, rect) {
      var r = toRect(rect);
      if (!r) {
        var el = element(id);
        if (!el) return false;
        r = rectOf(el, origin());
      }
      drawPosLines(id, r);
      return true;
    },

    removePosLines: function () {
      removePosLines();
      return true;
    }
  };

  // What the drawn box adds to the element's own left, top, width and
  // height: its margins (a framework's button margin moves the box off its
  // left and top) and its padding and borders outside the width. The editor
  // takes them off before it stores a position or size, so that the box
  // lands where it was dropped instead of creeping by them at every move.
  function cssOffsets(el, r) {
    var style = root.getComputedStyle(el);
    var number = function (v) { var n = parseFloat(v); return isFinite(n) ? n : null; };
    var w = number(style.width), h = number(style.height);
    return [number(style.marginLeft) || 0, number(style.marginTop) || 0,
            w === null ? 0 : r[2] - w, h === null ? 0 : r[3] - h];
  }

  // Measured at every read, so it always matches what the page shows. Each
  // entry: [left, top, width, height] of the drawn box, then its offsets.
  Object.defineProperty(editor, 'map', {
    enumerable: true,
    get: function () {
      var map = {};
      var f = form();
      var o = origin();
      var all = f.querySelectorAll('[id]');
      for (var i = 0; i < all.length; i++) {
        var id = all[i].id;
        if (id && !(id in map)) {
          var r = rectOf(all[i], o);
          map[id] = r.concat(cssOffsets(all[i], r));
        }
      }
      return map;
    }
  });

  Tarn.designEditor = editor;

  // Ready once the page has loaded and its own ready functions have run
  // (they show the form and run the widgets' scripts): jQuery runs ready
  // functions in the order they were given, and this one is given last.
  function whenLaidOut() {
    var done = function () { root.setTimeout(function () { editor.loaded = true; }, 0); };
    var jq = root.jQuery;
    if (typeof jq === 'function') jq(done);
    else done();
  }
  if (document.readyState === 'complete') whenLaidOut();
  else root.addEventListener('load', whenLaidOut);
})(typeof window !== 'undefined' ? window : this);
