/*
 * Runtime of a generated application: the built-in functions and constants
 * of the BASIC dialect as globals, plus the helpers the translator emits
 * (arrays with bounds, bitwise words, application start). See README.md.
 *
 * A classic script with no dependencies. It also loads under Node.js, so
 * every browser global is looked up before use.
 */
(function (root) {
  'use strict';

  var Tarn = root.Tarn || {};
  root.Tarn = Tarn;

  function hasDom() { return typeof root.document !== 'undefined' && root.document !== null; }
  function log() { if (typeof console !== 'undefined') console.error.apply(console, arguments); }

  // ---------------------------------------------------------------- errors

  var ERROR_TEXT = {
    5: 'Invalid procedure call or argument',
    6: 'Overflow',
    7: 'Out of memory',
    9: 'Subscript out of range',
    11: 'Division by zero',
    13: 'Type mismatch',
    28: 'Out of stack space',
    35: 'Sub or Function not defined',
    91: 'Object variable not set',
    94: 'Invalid use of Null',
    424: 'Object required',
    438: 'Object doesn\'t support this property or method',
    450: 'Wrong number of arguments or invalid property assignment',
    500: 'Variable is undefined'
  };
  function errorText(number) {
    return Object.prototype.hasOwnProperty.call(ERROR_TEXT, number) ? ERROR_TEXT[number] : 'Unknown runtime error';
  }

  // A BASIC run-time error: its number, its description (the standard text
  // unless Err.Raise gave one) and the source Err.Raise named.
  class TarnError extends Error {
    constructor(number, detail, description, source) {
      var text = description !== undefined ? description : errorText(number);
      super(text + (detail ? ': ' + detail : ''));
      this.name = 'TarnError';
      this.number = number;
      this.description = text;
      this.source = source || '';
    }
  }
  Tarn.TarnError = TarnError;
  function fail(number, detail) { throw new TarnError(number, detail); }

  // ---------------------------------------------------------- conversions

  var DAY_MS = 86400000;

  // Local wall-clock time as a linear number of milliseconds: BASIC dates
  // know no time zones or daylight saving, so all date arithmetic uses it.
  function wallMs(d) {
    return Date.UTC(d.getFullYear(), d.getMonth(), d.getDate(),
      d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds());
  }
  function fromWallMs(ms) {
    var u = new Date(ms);
    return mkDate(u.getUTCFullYear(), u.getUTCMonth(), u.getUTCDate(),
      u.getUTCHours(), u.getUTCMinutes(), u.getUTCSeconds(), u.getUTCMilliseconds());
  }
  // new Date(y, ...) reads years 0-99 as 1900-1999; setFullYear does not.
  function mkDate(y, mo, d, h, mi, s, ms) {
    var t = new Date(2000, 0, 1);
    t.setFullYear(y, mo, d);
    t.setHours(h || 0, mi || 0, s || 0, ms || 0);
    return t;
  }
  var ZERO_WALL = Date.UTC(1899, 11, 30);
  function dayNum(d) { return Math.floor(wallMs(d) / DAY_MS); }
  function oleSerial(d) { return (wallMs(d) - ZERO_WALL) / DAY_MS; }
  function fromOle(n) {
    // A negative serial counts whole days back; its time part still runs forward.
    var days = Math.trunc(n);
    var frac = Math.abs(n - days);
    return fromWallMs(ZERO_WALL + days * DAY_MS + Math.round(frac * DAY_MS));
  }

  function parseNumText(s) {
    var t = s.trim();
    if (t === '') return null;
    var m = /^&H([0-9A-F]+)$/i.exec(t);
    if (m) return parseInt(m[1], 16);
    m = /^&O([0-7]+)$/i.exec(t);
    if (m) return parseInt(m[1], 8);
    if (/^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$/.test(t)) t = t.replace(/,/g, '');
    if (/^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(t)) return Number(t);
    return null;
  }

  // The numeric value of a BASIC operand; Null is an error here.
  function toNum(v) {
    switch (typeof v) {
      case 'number': return v;
      case 'boolean': return v ? -1 : 0;
      case 'undefined': return 0;
      case 'string': {
        var n = parseNumText(v);
        if (n === null) fail(13, JSON.stringify(v));
        return n;
      }
    }
    if (v === null) fail(94);
    if (v instanceof Date) return oleSerial(v);
    if (hasDefault(v)) return toNum(v.Tarn$default());
    return fail(13);
  }

  function isHalf(diff, v, exact) {
    return exact ? diff === 0.5 : Math.abs(diff - 0.5) <= 8 * Number.EPSILON * Math.max(1, Math.abs(v));
  }
  // Round half to even at `digits` decimals. Scaling by 10^digits leaves
  // 2.675 as 267.49999999999997; such near-halves count as halves.
  function roundEven(x, digits) {
    digits = digits || 0;
    var p = Math.pow(10, digits);
    var v = x * p;
    var f = Math.floor(v);
    var r = isHalf(v - f, v, digits === 0) ? (f % 2 === 0 ? f : f + 1) : Math.round(v);
    return digits === 0 ? r : r / p;
  }
  // Round half away from zero (the formatting functions).
  function roundAway(x, digits) {
    var p = Math.pow(10, digits);
    var v = Math.abs(x) * p;
    var f = Math.floor(v);
    var r = isHalf(v - f, v, digits === 0) ? f + 1 : Math.round(v);
    return (x < 0 ? -r : r) / p;
  }

  function toInt(v) { return roundEven(toNum(v)); }

  function numText(n) {
    if (Number.isNaN(n)) return 'NaN';
    if (!Number.isFinite(n)) return n > 0 ? 'Infinity' : '-Infinity';
    if (n === 0) return '0';
    // Whole numbers below 1E+15 are JavaScript's own text (the common case,
    // s = s & i, must not pay for the general path).
    var a = n < 0 ? -n : n;
    if (a < 1e15 && Math.floor(n) === n) return String(n);
    // Between 0.0001 and 1E+15 a shortest text of at most 15 significant
    // digits is what rounding to 15 digits gives.
    if (a >= 1e-4 && a < 1e15) {
      var t = String(n);
      if (significantDigits(t) <= 15) return t;
    }
    // BASIC shows 15 significant digits: 0.1 + 0.2 is 0.3, not 0.30000000000000004;
    // from 1E+15 up and below 0.0001 it writes a mantissa and an exponent.
    var e = /^(-?)(\d)(?:\.(\d+))?e([+-])(\d+)$/.exec(n.toExponential(14));
    var digits = (e[2] + (e[3] || '')).replace(/0+$/, '') || '0';
    var exp = Number(e[5]) * (e[4] === '-' ? -1 : 1);
    if (exp >= 15 || exp < -4) {
      return e[1] + digits[0] + (digits.length > 1 ? '.' + digits.slice(1) : '') + 'E' + (exp < 0 ? '-' : '+') +
        (Math.abs(exp) < 10 ? '0' : '') + Math.abs(exp);
    }
    if (exp < 0) return e[1] + '0.' + '0'.repeat(-exp - 1) + digits;
    if (digits.length <= exp + 1) return e[1] + digits + '0'.repeat(exp + 1 - digits.length);
    return e[1] + digits.slice(0, exp + 1) + '.' + digits.slice(exp + 1);
  }

  // Digits of a plain decimal text from its first non-zero one (no exponent).
  function significantDigits(t) {
    var count = 0, started = false;
    for (var i = 0; i < t.length; i++) {
      var c = t.charCodeAt(i);
      if (c < 48 || c > 57) continue;
      if (c !== 48) started = true;
      if (started) count++;
    }
    return count;
  }

  // An object of a Class with a Default member, where a value is expected:
  // the value of that member (the translation names it Tarn$default).
  function hasDefault(v) { return v !== null && typeof v === 'object' && typeof v.Tarn$default === 'function'; }
  function defaultValue(v) { return hasDefault(v) ? v.Tarn$default() : v; }

  // Text of a value as `&` and CStr see it (Null handled by the callers).
  function str(v) {
    switch (typeof v) {
      case 'string': return v;
      case 'undefined': return '';
      case 'boolean': return v ? 'True' : 'False';
      case 'number': return numText(v);
    }
    if (v === null) return '';
    if (v instanceof Date) return generalDate(v);
    if (Array.isArray(v)) fail(13);
    if (hasDefault(v)) return str(v.Tarn$default());
    return String(v);
  }

  function toDate(v) {
    if (v instanceof Date) {
      if (Number.isNaN(v.getTime())) fail(13);
      return v;
    }
    if (v === null) fail(94);
    if (typeof v === 'string') {
      var d = parseDateText(v);
      if (d) return d;
      var n = parseNumText(v);
      if (n === null) fail(13, JSON.stringify(v));
      return fromOle(n);
    }
    return fromOle(toNum(v));
  }

  // ----------------------------------------------------------- date text

  function locale() { return Tarn.locale || undefined; }
  function clean(s) { return s.replace(/[\u202f\u00a0]/g, ' '); }
  function dtf(opts) { return new Intl.DateTimeFormat(locale(), opts); }

  function monthNames(style) {
    var f = dtf({ month: style, timeZone: 'UTC' });
    var out = [];
    for (var i = 0; i < 12; i++) out.push(clean(f.format(new Date(Date.UTC(2001, i, 1)))));
    return out;
  }
  function dayNames(style) {  // index 0 is Sunday
    var f = dtf({ weekday: style, timeZone: 'UTC' });
    var out = [];
    for (var i = 0; i < 7; i++) out.push(clean(f.format(new Date(Date.UTC(2001, 0, 7 + i)))));
    return out;
  }
  var EN_MONTHS = ['january', 'february', 'march', 'april', 'may', 'june', 'july',
    'august', 'september', 'october', 'november', 'december'];
  var EN_DAYS = ['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];

  function monthFromName(word) {
    var w = word.toLowerCase().replace(/\.$/, '');
    if (w.length < 3) return -1;
    var lists = [EN_MONTHS, monthNames('long').map(lc), monthNames('short').map(lc)];
    for (var l = 0; l < lists.length; l++) {
      for (var i = 0; i < 12; i++) {
        var name = lists[l][i].replace(/\.$/, '');
        if (name === w || (name.length > 3 && name.slice(0, w.length) === w && w.length >= 3)) return i;
      }
    }
    return -1;
  }
  function lc(s) { return s.toLowerCase(); }

  function dayFirst() {
    var s = dtf({ year: 'numeric', month: 'numeric', day: 'numeric' }).format(new Date(2000, 10, 22));
    return s.indexOf('22') < s.indexOf('11');
  }

  function fullYear(y, text) {
    if (text.length <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
  }

  function validDate(y, mo, d) {
    return mo >= 0 && mo < 12 && d >= 1 && d <= daysInMonth(y, mo);
  }
  function isLeap(y) { return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0; }
  function daysInMonth(y, mo) { return [31, isLeap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][mo]; }

  // "13:45", "1:45:30 PM", "3 PM" -> [h, m, s, ms] or null
  function parseTimeText(t) {
    var m = /^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?\s*([AaPp][Mm]?)?$/.exec(t) ||
      /^(\d{1,2})()()()\s*([AaPp][Mm]?)$/.exec(t);
    if (!m) return null;
    var h = +m[1], mi = +(m[2] || 0), s = +(m[3] || 0), ms = m[4] ? +(m[4] + '00').slice(0, 3) : 0;
    if (m[5]) {
      if (h < 1 || h > 12) return null;
      var pm = m[5][0].toLowerCase() === 'p';
      h = (h % 12) + (pm ? 12 : 0);
    }
    if (h > 23 || mi > 59 || s > 59) return null;
    return [h, mi, s, ms];
  }

  function withTime(y, mo, d, timeText) {
    if (!validDate(y, mo, d)) return null;
    var tm = [0, 0, 0, 0];
    if (timeText) {
      tm = parseTimeText(timeText.trim());
      if (!tm) return null;
    }
    return mkDate(y, mo, d, tm[0], tm[1], tm[2], tm[3]);
  }

  // The date forms BASIC code meets: ISO, numeric in the locale's order (or
  // the other order when that is the only valid one), month names, times.
  function parseDateText(s) {
    var t = s.trim().replace(/\s+/g, ' ');
    if (t === '') return null;
    if (/^\d{4}-\d{2}-\d{2}T[\d:.]+(Z|[+-]\d{2}:?\d{2})$/i.test(t)) {
      var z = new Date(t);
      return Number.isNaN(z.getTime()) ? null : z;
    }
    var m = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ](.+))?$/.exec(t);
    if (m) return withTime(+m[1], m[2] - 1, +m[3], m[4]);
    m = /^(\d{1,4})([/.-])(\d{1,2})(?:\2(\d{1,4}))?(?: (.+))?$/.exec(t);
    if (m) {
      var a = +m[1], b = +m[3];
      if (m[1].length === 4) return withTime(a, b - 1, +(m[4] || NaN), m[5]);
      // Without a year, "1.5" is a number, not the fifth of January.
      if (m[4] === undefined && m[2] === '.') return null;
      var y = m[4] !== undefined ? fullYear(+m[4], m[4]) : new Date().getFullYear();
      var first = dayFirst() ? withTime(y, b - 1, a, m[5]) : withTime(y, a - 1, b, m[5]);
      return first || (dayFirst() ? withTime(y, a - 1, b, m[5]) : withTime(y, b - 1, a, m[5]));
    }
    // A leading weekday ("Friday, January 31, 2020") carries nothing.
    var wd = /^([^\d\s,]+),? (.*)$/.exec(t);
    if (wd && (EN_DAYS.indexOf(wd[1].toLowerCase()) >= 0 || dayNames('long').map(lc).indexOf(wd[1].toLowerCase()) >= 0)) t = wd[2];
    m = /^(\d{1,2})\.? ([^\d\s,.]+)\.?,? (\d{2,4})(?: (.+))?$/.exec(t);
    if (m && monthFromName(m[2]) >= 0) return withTime(fullYear(+m[3], m[3]), monthFromName(m[2]), +m[1], m[4]);
    m = /^([^\d\s,.]+)\.? (\d{1,2}),? (\d{2,4})(?: (.+))?$/.exec(t);
    if (m && monthFromName(m[1]) >= 0) return withTime(fullYear(+m[3], m[3]), monthFromName(m[1]), +m[2], m[4]);
    var tm = parseTimeText(t);
    if (tm) return mkDate(1899, 11, 30, tm[0], tm[1], tm[2], tm[3]);
    return null;
  }

  function pad2(n) { return (n < 10 ? '0' : '') + n; }
  function shortDate(d) { return clean(dtf({ year: 'numeric', month: 'numeric', day: 'numeric' }).format(d)); }
  function longDate(d) { return clean(dtf({ weekday: 'long', year: 'numeric', month: 'long', day: 'numeric' }).format(d)); }
  function longTime(d) { return clean(dtf({ hour: 'numeric', minute: '2-digit', second: '2-digit' }).format(d)); }
  function shortTime(d) { return pad2(d.getHours()) + ':' + pad2(d.getMinutes()); }
  function hasTime(d) { return d.getHours() || d.getMinutes() || d.getSeconds() || d.getMilliseconds(); }
  function generalDate(d) {
    if (dayNum(d) === ZERO_WALL / DAY_MS) return longTime(d);
    return hasTime(d) ? shortDate(d) + ' ' + longTime(d) : shortDate(d);
  }

  // ------------------------------------------------------------- strings

  function textCompare(cmp) { return cmp !== undefined && cmp !== null && toNum(cmp) === 1; }
  function count(n, what) {
    var c = toInt(n);
    if (c < 0) fail(5, what);
    return c;
  }

  function Len(v) { return v === null ? null : str(v).length; }
  function Left(s, n) { return s === null ? null : str(s).substr(0, count(n, 'length')); }
  function Right(s, n) {
    if (s === null) return null;
    var t = str(s), c = count(n, 'length');
    return c >= t.length ? t : t.substr(t.length - c);
  }
  function Mid(s, start, length) {
    if (s === null) return null;
    var st = toInt(start);
    if (st < 1) fail(5, 'start');
    var t = str(s);
    return length === undefined ? t.substr(st - 1) : t.substr(st - 1, count(length, 'length'));
  }
  // The B forms count bytes of the UTF-16 text, two per character.
  function LenB(v) { return v === null ? null : 2 * str(v).length; }
  function LeftB(s, n) { return s === null ? null : str(s).substr(0, Math.floor(count(n) / 2)); }
  function RightB(s, n) { return s === null ? null : Right(s, Math.floor(count(n) / 2)); }
  function MidB(s, start, length) {
    if (s === null) return null;
    var st = toInt(start);
    if (st < 1) fail(5, 'start');
    return Mid(s, Math.floor((st - 1) / 2) + 1, length === undefined ? undefined : Math.floor(count(length) / 2));
  }

  function InStr(a, b, c, d) {
    var start = 1, s1 = a, s2 = b, cmp = undefined;
    if (arguments.length >= 3) { start = toInt(a); s1 = b; s2 = c; cmp = d; }
    if (start < 1) fail(5, 'start');
    if (s1 === null || s2 === null) return null;
    var h = str(s1), n = str(s2);
    if (h === '') return 0;
    if (n === '') return start;
    if (start > h.length) return 0;
    if (textCompare(cmp)) { h = h.toLowerCase(); n = n.toLowerCase(); }
    return h.indexOf(n, start - 1) + 1;
  }

  function InStrRev(s1, s2, start, cmp) {
    if (s1 === null || s2 === null) return null;
    var h = str(s1), n = str(s2);
    var st = start === undefined ? -1 : toInt(start);
    if (st === 0 || st < -1) fail(5, 'start');
    if (h === '') return 0;
    if (st === -1) st = h.length;
    if (n === '') return st;
    if (st > h.length) return 0;
    if (textCompare(cmp)) { h = h.toLowerCase(); n = n.toLowerCase(); }
    var from = st - n.length;
    return from < 0 ? 0 : h.lastIndexOf(n, from) + 1;
  }

  // As in BASIC, a start position cuts the result off before it.
  function Replace(expr, find, by, start, cnt, cmp) {
    if (expr === null) return null;
    var st = start === undefined ? 1 : toInt(start);
    if (st < 1) fail(5, 'start');
    var limit = cnt === undefined ? -1 : toInt(cnt);
    if (limit < -1) fail(5, 'count');
    var s = str(expr).substr(st - 1), f = str(find), r = str(by);
    if (f === '' || limit === 0) return s;
    var hay = textCompare(cmp) ? s.toLowerCase() : s, needle = textCompare(cmp) ? f.toLowerCase() : f;
    var out = '', pos = 0, done = 0, i;
    while ((limit === -1 || done < limit) && (i = hay.indexOf(needle, pos)) >= 0) {
      out += s.slice(pos, i) + r;
      pos = i + f.length;
      done++;
    }
    return out + s.slice(pos);
  }

  function Split(expr, delim, cnt, cmp) {
    if (expr === null) fail(94);
    var s = str(expr), d = delim === undefined ? ' ' : str(delim);
    var limit = cnt === undefined ? -1 : toInt(cnt);
    if (limit < -1) fail(5, 'count');
    if (s === '' || limit === 0) return listOf([]);
    if (d === '') return listOf([s]);
    var hay = textCompare(cmp) ? s.toLowerCase() : s, needle = textCompare(cmp) ? d.toLowerCase() : d;
    var out = [], pos = 0, i;
    while ((limit === -1 || out.length < limit - 1) && (i = hay.indexOf(needle, pos)) >= 0) {
      out.push(s.slice(pos, i));
      pos = i + d.length;
    }
    out.push(s.slice(pos));
    return listOf(out);
  }

  function Join(arr, delim) {
    if (!Array.isArray(arr)) fail(13);
    var d = delim === undefined ? ' ' : str(delim);
    return arr.map(function (x) { return str(x); }).join(d);
  }

  function Filter(arr, value, include, cmp) {
    if (!Array.isArray(arr)) fail(13);
    if (value === null) fail(94);
    var keep = include === undefined ? true : CBool(include);
    var text = textCompare(cmp), v = text ? str(value).toLowerCase() : str(value);
    return listOf(arr.filter(function (x) {
      var s = text ? str(x).toLowerCase() : str(x);
      return (s.indexOf(v) >= 0) === keep;
    }));
  }

  function LCase(s) { return s === null ? null : str(s).toLowerCase(); }
  function UCase(s) { return s === null ? null : str(s).toUpperCase(); }
  // BASIC trims blanks only, not tabs or line ends.
  function LTrim(s) { return s === null ? null : str(s).replace(/^ +/, ''); }
  function RTrim(s) { return s === null ? null : str(s).replace(/ +$/, ''); }
  function Trim(s) { return s === null ? null : str(s).replace(/^ +| +$/g, ''); }
  function Space(n) { return ' '.repeat(count(n, 'number')); }
  Tarn.String = function (n, ch) {
    if (ch === null) return null;
    var c = count(n, 'number');
    var one;
    if (typeof ch === 'number') one = String.fromCharCode(((roundEven(ch) % 256) + 256) % 256);
    else {
      one = str(ch).charAt(0);
      if (one === '') fail(5, 'character');
    }
    return one.repeat(c);
  };
  function Asc(s) {
    if (s === null) fail(94);
    var t = str(s);
    if (t === '') fail(5, 'empty text');
    return t.charCodeAt(0);
  }
  function Chr(n) {
    var c = toInt(n);
    if (c < 0 || c > 65535) fail(5, 'character code');
    return String.fromCharCode(c);
  }
  function StrComp(a, b, cmp) {
    if (a === null || b === null) return null;
    var x = str(a), y = str(b);
    if (textCompare(cmp)) { x = x.toLowerCase(); y = y.toLowerCase(); }
    return x < y ? -1 : x > y ? 1 : 0;
  }
  function StrReverse(s) {
    if (s === null) fail(94);
    return Array.from(str(s)).reverse().join('');
  }

  // A value in Integer range is an Integer (16 bits), as in BASIC.
  function radix(v, base) {
    if (v === null) return null;
    var n = toInt(v);
    if (n < -2147483648 || n > 4294967295) fail(6);
    if (n < 0) n = n >= -32768 ? n + 65536 : n + 4294967296;
    return n.toString(base).toUpperCase();
  }
  function Hex(v) { return radix(v, 16); }
  function Oct(v) { return radix(v, 8); }

  // --------------------------------------------------------------- maths

  // A number goes the short way: these run in loops.
  function Abs(v) { return typeof v === 'number' ? Math.abs(v) : v === null ? null : Math.abs(toNum(v)); }
  function Sgn(v) { var n = typeof v === 'number' ? v : toNum(v); return n > 0 ? 1 : n < 0 ? -1 : 0; }
  function Int(v) { return typeof v === 'number' ? Math.floor(v) : v === null ? null : Math.floor(toNum(v)); }
  function Fix(v) { return v === null ? null : Math.trunc(toNum(v)) + 0; }
  function Round(v, digits) {
    if (v === null) return null;
    var d = digits === undefined ? 0 : toInt(digits);
    if (d < 0) fail(5, 'digits');
    return roundEven(toNum(v), d) + 0;
  }
  function Sqr(v) { var n = toNum(v); if (n < 0) fail(5); return Math.sqrt(n); }
  function Log(v) { var n = toNum(v); if (n <= 0) fail(5); return Math.log(n); }
  function Log10(v) { var n = toNum(v); if (n <= 0) fail(5); return Math.log10(n); }
  function Exp(v) { return Math.exp(toNum(v)); }
  function Atn(v) { return Math.atan(toNum(v)); }
  function Sin(v) { return Math.sin(toNum(v)); }
  function Cos(v) { return Math.cos(toNum(v)); }
  function Tan(v) { return Math.tan(toNum(v)); }

  // Rnd keeps a 24-bit generator so that a negative argument gives a
  // repeatable sequence; it starts from a random seed.
  var rndState = Math.floor(Math.random() * 0x1000000);
  var rndLast = rndState / 0x1000000;
  function rndStep() {
    rndState = (rndState * 16598013 + 12820163) % 0x1000000;
    rndLast = rndState / 0x1000000;
    return rndLast;
  }
  function Rnd(v) {
    if (v === undefined) return rndStep();
    var n = toNum(v);
    if (n === 0) return rndLast;
    if (n < 0) {
      var buf = new DataView(new ArrayBuffer(8));
      buf.setFloat64(0, n);
      rndState = (buf.getUint32(0) ^ buf.getUint32(4)) & 0xFFFFFF;
    }
    return rndStep();
  }

  // --------------------------------------------------------- conversions

  function CBool(v) {
    if (typeof v === 'boolean') return v;
    if (typeof v === 'string') {
      var t = v.trim().toLowerCase();
      if (t === 'true') return true;
      if (t === 'false') return false;
    }
    return toNum(v) !== 0;
  }
  function ranged(v, lo, hi) {
    var n = toInt(v);
    if (n < lo || n > hi) fail(6);
    return n + 0;
  }
  function CByte(v) { return ranged(v, 0, 255); }
  function CInt(v) { return ranged(v, -32768, 32767); }
  function CLng(v) { return ranged(v, -2147483648, 2147483647); }
  function CSng(v) { return Math.fround(toNum(v)); }
  function CDbl(v) { return toNum(v); }
  function CCur(v) {
    var n = roundEven(toNum(v), 4);
    if (Math.abs(n) > 922337203685477.5807) fail(6);
    return n + 0;
  }
  function CStr(v) { if (v === null) fail(94); return str(v); }
  function CDate(v) { return toDate(v); }

  // ---------------------------------------------------------- type tests

  function IsArray(v) { return Array.isArray(v); }
  function IsEmpty(v) { return v === undefined; }
  function IsNull(v) { return v === null; }
  function IsObject(v) {
    return (typeof v === 'object' && v !== null && !Array.isArray(v) && !(v instanceof Date)) || typeof v === 'function';
  }
  function IsNumeric(v) {
    if (typeof v === 'number') return !Number.isNaN(v);
    if (typeof v === 'boolean' || v === undefined) return true;
    if (typeof v === 'string') return parseNumText(v) !== null;
    return false;
  }
  function IsDate(v) {
    if (v instanceof Date) return !Number.isNaN(v.getTime());
    return typeof v === 'string' && parseDateText(v) !== null;
  }

  function numberKind(n) {
    if (Number.isInteger(n) && n >= -32768 && n <= 32767) return 2;
    if (Number.isInteger(n) && n >= -2147483648 && n <= 2147483647) return 3;
    return 5;
  }
  function VarType(v) {
    if (v === undefined) return 0;
    if (v === null) return 1;
    switch (typeof v) {
      case 'boolean': return 11;
      case 'number': return numberKind(v);
      case 'string': return 8;
    }
    if (v instanceof Date) return 7;
    if (Array.isArray(v)) return 8192 + 12;
    if (v instanceof Error) return 10;
    return 9;
  }
  // What the translation uses where the source makes the value a Double
  // (2147483648 - 2147483647 is a Double 1).
  Tarn.doubleVarType = function (v) { return typeof v === 'number' ? 5 : VarType(v); };
  Tarn.doubleTypeName = function (v) { return typeof v === 'number' ? 'Double' : TypeName(v); };
  function TypeName(v) {
    switch (VarType(v)) {
      case 0: return 'Empty';
      case 1: return 'Null';
      case 2: return 'Integer';
      case 3: return 'Long';
      case 5: return 'Double';
      case 7: return 'Date';
      case 8: return 'String';
      case 10: return 'Error';
      case 11: return 'Boolean';
      case 8204: return 'Variant()';
    }
    var ctor = v && v.constructor && v.constructor.name;
    return ctor && ctor !== 'Function' ? ctor : 'Object';
  }

  // --------------------------------------------------------------- dates

  function Now() { return new Date(); }
  Tarn.Date = function () { var n = new Date(); return mkDate(n.getFullYear(), n.getMonth(), n.getDate()); };
  function Time() { var n = new Date(); return mkDate(1899, 11, 30, n.getHours(), n.getMinutes(), n.getSeconds()); }
  function DateSerial(y, m, d) {
    var yy = toInt(y);
    if (yy >= 0 && yy < 30) yy += 2000; else if (yy >= 30 && yy < 100) yy += 1900;
    return mkDate(yy, toInt(m) - 1, toInt(d));
  }
  function TimeSerial(h, m, s) { return mkDate(1899, 11, 30, toInt(h), toInt(m), toInt(s)); }
  function DateValue(v) { var d = toDate(v); return mkDate(d.getFullYear(), d.getMonth(), d.getDate()); }
  function TimeValue(v) { var d = toDate(v); return mkDate(1899, 11, 30, d.getHours(), d.getMinutes(), d.getSeconds()); }

  function datePartOf(fn) { return function (v) { return v === null ? null : fn(toDate(v)); }; }
  var Year = datePartOf(function (d) { return d.getFullYear(); });
  var Month = datePartOf(function (d) { return d.getMonth() + 1; });
  var Day = datePartOf(function (d) { return d.getDate(); });
  var Hour = datePartOf(function (d) { return d.getHours(); });
  var Minute = datePartOf(function (d) { return d.getMinutes(); });
  var Second = datePartOf(function (d) { return d.getSeconds(); });

  function firstDay(fdow) {
    var f = fdow === undefined ? 1 : toInt(fdow);
    if (f < 0 || f > 7) fail(5, 'first day of week');
    return f === 0 ? 1 : f;
  }
  function weekdayOf(d, fdow) { return ((d.getDay() + 1 - firstDay(fdow) + 7) % 7) + 1; }
  function Weekday(v, fdow) { return v === null ? null : weekdayOf(toDate(v), fdow); }
  function MonthName(m, abbreviate) {
    var n = toInt(m);
    if (n < 1 || n > 12) fail(5, 'month');
    return monthNames(abbreviate && CBool(abbreviate) ? 'short' : 'long')[n - 1];
  }
  function WeekdayName(n, abbreviate, fdow) {
    var w = toInt(n);
    if (w < 1 || w > 7) fail(5, 'weekday');
    return dayNames(abbreviate && CBool(abbreviate) ? 'short' : 'long')[(firstDay(fdow) - 1 + w - 1) % 7];
  }

  function interval(text) {
    var i = str(text).toLowerCase();
    if (['yyyy', 'q', 'm', 'y', 'd', 'w', 'ww', 'h', 'n', 's'].indexOf(i) < 0) fail(5, 'interval ' + JSON.stringify(text));
    return i;
  }

  function addMonths(d, months) {
    var y = d.getFullYear(), mo = d.getMonth() + months;
    var ty = y + Math.floor(mo / 12), tm = ((mo % 12) + 12) % 12;
    return mkDate(ty, tm, Math.min(d.getDate(), daysInMonth(ty, tm)),
      d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds());
  }

  function DateAdd(what, number, date) {
    var i = interval(what), n = toInt(number), d = toDate(date);
    switch (i) {
      case 'yyyy': return addMonths(d, 12 * n);
      case 'q': return addMonths(d, 3 * n);
      case 'm': return addMonths(d, n);
      case 'y': case 'd': case 'w': return fromWallMs(wallMs(d) + n * DAY_MS);
      case 'ww': return fromWallMs(wallMs(d) + 7 * n * DAY_MS);
      case 'h': return fromWallMs(wallMs(d) + n * 3600000);
      case 'n': return fromWallMs(wallMs(d) + n * 60000);
      default: return fromWallMs(wallMs(d) + n * 1000);
    }
  }

  function quarterIndex(d) { return d.getFullYear() * 4 + Math.floor(d.getMonth() / 3); }
  function weekStart(d, fdow) { return dayNum(d) - (weekdayOf(d, fdow) - 1); }

  // Counts the boundaries of the interval crossed between the two dates.
  function DateDiff(what, date1, date2, fdow) {
    var i = interval(what), a = toDate(date1), b = toDate(date2);
    switch (i) {
      case 'yyyy': return b.getFullYear() - a.getFullYear();
      case 'q': return quarterIndex(b) - quarterIndex(a);
      case 'm': return (b.getFullYear() * 12 + b.getMonth()) - (a.getFullYear() * 12 + a.getMonth());
      case 'y': case 'd': return dayNum(b) - dayNum(a);
      case 'w': return Math.trunc((dayNum(b) - dayNum(a)) / 7) + 0;
      case 'ww': return (weekStart(b, fdow) - weekStart(a, fdow)) / 7;
      case 'h': return Math.floor(wallMs(b) / 3600000) - Math.floor(wallMs(a) / 3600000);
      case 'n': return Math.floor(wallMs(b) / 60000) - Math.floor(wallMs(a) / 60000);
      default: return Math.floor(wallMs(b) / 1000) - Math.floor(wallMs(a) / 1000);
    }
  }

  function week1Start(year, fdow, fweek) {
    var jan1 = mkDate(year, 0, 1);
    var before = weekdayOf(jan1, fdow) - 1;  // days of Jan 1's week before it
    var start = dayNum(jan1) - before;
    if (fweek === 2 && before >= 4) start += 7;
    if (fweek === 3 && before > 0) start += 7;
    return start;
  }
  function weekOfYear(d, fdow, fweekArg) {
    var fweek = fweekArg === undefined ? 1 : toInt(fweekArg);
    if (fweek < 0 || fweek > 3) fail(5, 'first week of year');
    if (fweek === 0) fweek = 1;
    var y = d.getFullYear(), day = dayNum(d);
    var start = week1Start(y, fdow, fweek);
    // With the four-day and full-week rules the last days of December can
    // already belong to week 1 of the next year.
    if (fweek !== 1 && day >= week1Start(y + 1, fdow, fweek)) return 1;
    if (day < start) start = week1Start(y - 1, fdow, fweek);
    return Math.floor((day - start) / 7) + 1;
  }

  function DatePart(what, date, fdow, fweek) {
    var i = interval(what);
    if (date === null) return null;
    var d = toDate(date);
    switch (i) {
      case 'yyyy': return d.getFullYear();
      case 'q': return Math.floor(d.getMonth() / 3) + 1;
      case 'm': return d.getMonth() + 1;
      case 'y': return dayNum(d) - dayNum(mkDate(d.getFullYear(), 0, 1)) + 1;
      case 'd': return d.getDate();
      case 'w': return weekdayOf(d, fdow);
      case 'ww': return weekOfYear(d, fdow, fweek);
      case 'h': return d.getHours();
      case 'n': return d.getMinutes();
      default: return d.getSeconds();
    }
  }

  // ---------------------------------------------------------- formatting

  function tristate(v, dflt) {
    if (v === undefined || v === null) return dflt;
    if (typeof v === 'boolean') return v;
    var n = toNum(v);
    return n === -2 ? dflt : n !== 0;
  }
  function fractionDigits(v) {
    var n = v === undefined || v === null ? -1 : toInt(v);
    if (n < -1) fail(5, 'digits');
    return n === -1 ? 2 : n;
  }

  // Shared by FormatNumber, FormatCurrency and FormatPercent.
  function formatWith(x, digits, leading, parens, group, style, suffix) {
    if (x === null) return null;
    var n = toNum(x), dg = fractionDigits(digits);
    var r = roundAway(n, dg);
    var opts = { minimumFractionDigits: dg, maximumFractionDigits: dg, useGrouping: tristate(group, true) };
    if (style === 'currency') { opts.style = 'currency'; opts.currency = Tarn.currency || 'USD'; }
    var body = clean(new Intl.NumberFormat(locale(), opts).format(Math.abs(r))) + (suffix || '');
    if (!tristate(leading, true) && Math.abs(r) < 1) body = body.replace(/0(?=\D)/, '');
    if (r >= 0 || Object.is(r, -0)) return body;
    return tristate(parens, false) ? '(' + body + ')' : '-' + body;
  }
  function FormatNumber(x, digits, leading, parens, group) { return formatWith(x, digits, leading, parens, group); }
  function FormatCurrency(x, digits, leading, parens, group) { return formatWith(x, digits, leading, parens, group, 'currency'); }
  function FormatPercent(x, digits, leading, parens, group) {
    return x === null ? null : formatWith(toNum(x) * 100, digits, leading, parens, group, undefined, '%');
  }

  function FormatDateTime(v, fmt) {
    if (v === null) return null;
    var d = toDate(v);
    if (typeof fmt === 'string') return Format(d, fmt);
    var f = fmt === undefined ? 0 : toInt(fmt);
    switch (f) {
      case 0: return generalDate(d);
      case 1: return longDate(d);
      case 2: return shortDate(d);
      case 3: return longTime(d);
      case 4: return shortTime(d);
    }
    return fail(5, 'date format ' + f);
  }

  // Splits a Format pattern into literal and placeholder tokens.
  function splitSections(fmt) {
    var out = [''], inQuote = false;
    for (var i = 0; i < fmt.length; i++) {
      var c = fmt[i];
      if (c === '"') inQuote = !inQuote;
      if (c === '\\' && !inQuote && i + 1 < fmt.length) { out[out.length - 1] += c + fmt[++i]; continue; }
      if (c === ';' && !inQuote) out.push(''); else out[out.length - 1] += c;
    }
    return out;
  }

  function dateTokens(fmt) {
    var toks = [], i = 0;
    function lit(s) {
      if (toks.length && toks[toks.length - 1].lit !== undefined) toks[toks.length - 1].lit += s;
      else toks.push({ lit: s });
    }
    while (i < fmt.length) {
      var c = fmt[i], low = c.toLowerCase();
      if (c === '"') {
        var e = fmt.indexOf('"', i + 1);
        if (e < 0) e = fmt.length;
        lit(fmt.slice(i + 1, e));
        i = e + 1;
      } else if (c === '\\') {
        lit(fmt.charAt(i + 1));
        i += 2;
      } else if ('dmyhnswqt'.indexOf(low) >= 0 || low === 'c') {
        var j = i;
        while (j < fmt.length && fmt[j].toLowerCase() === low) j++;
        toks.push({ t: low, n: j - i });
        i = j;
      } else if (low === 'a') {
        var m = /^(AM\/PM|am\/pm|A\/P|a\/p|AMPM)/i.exec(fmt.slice(i));
        if (m) { toks.push({ t: 'ampm', s: m[1] }); i += m[1].length; } else { lit(c); i++; }
      } else {
        lit(c);
        i++;
      }
    }
    // "m" right after an hour, or right before seconds, means minutes.
    var prev = null;
    toks.forEach(function (tk, k) {
      if (tk.t === 'm' && tk.n <= 2) {
        var next = null;
        for (var q = k + 1; q < toks.length; q++) if (toks[q].t) { next = toks[q]; break; }
        if ((prev && prev.t === 'h') || (next && next.t === 's')) tk.t = 'n';
      }
      if (tk.t) prev = tk;
    });
    return toks;
  }

  function formatDatePattern(d, fmt, fdow, fweek) {
    var toks = dateTokens(fmt);
    var twelve = toks.some(function (t) { return t.t === 'ampm'; });
    return toks.map(function (tk) {
      if (tk.lit !== undefined) return tk.lit;
      var n = tk.n;
      switch (tk.t) {
        case 'c': return generalDate(d);
        case 'd':
          if (n === 1) return String(d.getDate());
          if (n === 2) return pad2(d.getDate());
          if (n === 3) return dayNames('short')[d.getDay()];
          if (n === 4) return dayNames('long')[d.getDay()];
          return n === 5 ? shortDate(d) : longDate(d);
        case 'w': return String(n === 1 ? weekdayOf(d, fdow) : weekOfYear(d, fdow, fweek));
        case 'm':
          if (n === 1) return String(d.getMonth() + 1);
          if (n === 2) return pad2(d.getMonth() + 1);
          return monthNames(n === 3 ? 'short' : 'long')[d.getMonth()];
        case 'q': return String(Math.floor(d.getMonth() / 3) + 1);
        case 'y':
          if (n === 1) return String(DatePart('y', d));
          if (n === 2) return pad2(d.getFullYear() % 100);
          return String(d.getFullYear());
        case 'h': {
          var h = d.getHours();
          if (twelve) h = h % 12 === 0 ? 12 : h % 12;
          return n === 1 ? String(h) : pad2(h);
        }
        case 'n': return n === 1 ? String(d.getMinutes()) : pad2(d.getMinutes());
        case 's': return n === 1 ? String(d.getSeconds()) : pad2(d.getSeconds());
        case 't': return longTime(d);
        case 'ampm': {
          var pm = d.getHours() >= 12, s = tk.s;
          if (s.length === 3) return s.split('/')[pm ? 1 : 0];
          if (s.toUpperCase() === 'AMPM') return pm ? 'PM' : 'AM';
          return s.split('/')[pm ? 1 : 0];
        }
      }
      return '';
    }).join('');
  }

  function numberTokens(sec) {
    var toks = [];
    for (var i = 0; i < sec.length; i++) {
      var c = sec[i];
      if (c === '"') {
        var e = sec.indexOf('"', i + 1);
        if (e < 0) e = sec.length;
        toks.push({ lit: sec.slice(i + 1, e) });
        i = e;
      } else if (c === '\\') {
        toks.push({ lit: sec.charAt(++i) });
      } else if ((c === 'E' || c === 'e') && (sec[i + 1] === '+' || sec[i + 1] === '-')) {
        toks.push({ t: 'E', sign: sec[i + 1], upper: c === 'E' });
        i++;
      } else if ('0#.,%'.indexOf(c) >= 0) {
        toks.push({ t: c });
      } else {
        toks.push({ lit: c });
      }
    }
    return toks;
  }

  function formatNumberSection(v, sec) {
    var toks = numberTokens(sec);
    var point = -1, expAt = -1;
    toks.forEach(function (t, k) {
      if (t.t === '.' && point < 0 && expAt < 0) point = k;
      if (t.t === 'E' && expAt < 0) expAt = k;
    });
    var intEnd = point >= 0 ? point : expAt >= 0 ? expAt : toks.length;
    var fracEnd = expAt >= 0 ? expAt : toks.length;
    function isDigit(t) { return t.t === '0' || t.t === '#'; }
    var intToks = toks.slice(0, intEnd), fracToks = point >= 0 ? toks.slice(point + 1, fracEnd) : [];
    var expToks = expAt >= 0 ? toks.slice(expAt + 1) : [];
    var intPh = intToks.filter(isDigit).length, fracPh = fracToks.filter(isDigit).length;
    if (!intPh && !fracPh) return toks.map(function (t) { return t.lit !== undefined ? t.lit : t.t === '%' ? '%' : ''; }).join('');

    // Commas between digit placeholders group; commas right before the
    // decimal point (or the end) scale by a thousand each.
    var group = false, scale = 0, lastDigit = -1;
    intToks.forEach(function (t, k) { if (isDigit(t)) lastDigit = k; });
    intToks.forEach(function (t, k) {
      if (t.t !== ',') return;
      if (k > lastDigit) scale++;
      else if (intToks.slice(0, k).some(isDigit)) group = true;
    });
    toks.forEach(function (t) { if (t.t === '%') v *= 100; });
    v /= Math.pow(1000, scale);

    var exponent = 0;
    if (expAt >= 0 && v !== 0) {
      exponent = Math.floor(Math.log10(v)) - (Math.max(intPh, 1) - 1);
      var mant = roundAway(v / Math.pow(10, exponent), fracPh);
      if (mant >= Math.pow(10, Math.max(intPh, 1))) { exponent++; mant = roundAway(v / Math.pow(10, exponent), fracPh); }
      v = mant;
    }
    var fixed = roundAway(v, fracPh).toFixed(fracPh);
    var parts = fixed.split('.');
    var intDigits = parts[0] === '0' ? '' : parts[0], fracDigits = parts[1] || '';

    var intOut;
    var intZeros = intToks.filter(function (t) { return t.t === '0'; }).length;
    if (group) {
      var padded = intDigits;
      while (padded.length < intZeros) padded = '0' + padded;
      var grouped = padded.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
      var placed = false;
      intOut = intToks.map(function (t) {
        if (t.lit !== undefined) return t.lit;
        if (t.t === '%') return '%';
        if (isDigit(t) && !placed) { placed = true; return grouped; }
        return '';
      }).join('');
    } else {
      var rest = intDigits, out = [], seen = 0;
      for (var k = intToks.length - 1; k >= 0; k--) {
        var t = intToks[k];
        if (t.lit !== undefined) { out.unshift(t.lit); continue; }
        if (t.t === '%') { out.unshift('%'); continue; }
        if (!isDigit(t)) continue;
        seen++;
        var digit = rest ? rest.slice(-1) : '';
        rest = rest.slice(0, -1);
        if (seen === intPh) { digit = rest + digit; rest = ''; }
        out.unshift(digit || (t.t === '0' ? '0' : ''));
      }
      intOut = out.join('');
    }

    var fracOut = '';
    if (point >= 0) {
      var keep = fracPh;  // '#' places drop trailing zeros
      var phs = fracToks.filter(isDigit);
      while (keep > 0 && phs[keep - 1].t === '#' && fracDigits[keep - 1] === '0') keep--;
      var idx = 0;
      fracOut = '.' + fracToks.map(function (t) {
        if (t.lit !== undefined) return t.lit;
        if (t.t === '%') return '%';
        if (!isDigit(t)) return '';
        var ch = idx < keep ? fracDigits[idx] : '';
        idx++;
        return ch;
      }).join('');
    }

    var expOut = '';
    if (expAt >= 0) {
      var et = toks[expAt];
      var ez = expToks.filter(function (t) { return t.t === '0'; }).length;
      var digits = String(Math.abs(exponent));
      while (digits.length < ez) digits = '0' + digits;
      var sign = exponent < 0 ? '-' : et.sign === '+' ? '+' : '';
      expOut = (et.upper ? 'E' : 'e') + sign + digits + expToks.filter(function (t) { return t.lit !== undefined; }).map(function (t) { return t.lit; }).join('');
    }
    return intOut + fracOut + expOut;
  }

  function formatNumberPattern(x, fmt) {
    var secs = splitSections(fmt);
    var sec = secs[0], ownSign = false;
    if (x < 0 && secs.length > 1 && secs[1] !== '') { sec = secs[1]; ownSign = true; }
    if (x === 0 && secs.length > 2 && secs[2] !== '') sec = secs[2];
    var out = formatNumberSection(Math.abs(x), sec);
    var negative = x < 0 && !ownSign && /[1-9]/.test(out);
    return negative ? '-' + out : out;
  }

  function formatTextPattern(s, fmt) {
    var toks = [], lower = false, upper = false, leftToRight = false;
    for (var i = 0; i < fmt.length; i++) {
      var c = fmt[i];
      if (c === '"') {
        var e = fmt.indexOf('"', i + 1);
        if (e < 0) e = fmt.length;
        toks.push({ lit: fmt.slice(i + 1, e) });
        i = e;
      } else if (c === '\\') toks.push({ lit: fmt.charAt(++i) });
      else if (c === '<') lower = true;
      else if (c === '>') upper = true;
      else if (c === '!') leftToRight = true;
      else if (c === '@' || c === '&') toks.push({ holder: c });
      else toks.push({ lit: c });
    }
    var t = lower ? s.toLowerCase() : upper ? s.toUpperCase() : s;
    var holders = toks.filter(function (x) { return x.holder; }).length;
    var lits = function (x) { return x.lit !== undefined ? x.lit : ''; };
    if (!holders) return t + toks.map(lits).join('');
    var chars = Array.from(t), out = [];
    // Placeholders fill from the right unless "!" asks for the left; the
    // characters that find no placeholder stand before (or after) them all.
    if (!leftToRight) {
      var extra = chars.length > holders ? chars.splice(0, chars.length - holders).join('') : '';
      for (var k = toks.length - 1; k >= 0; k--) {
        var tk = toks[k];
        out.unshift(tk.holder ? (chars.length ? chars.pop() : tk.holder === '@' ? ' ' : '') : tk.lit);
      }
      return extra + out.join('');
    }
    toks.forEach(function (tk) {
      out.push(tk.holder ? (chars.length ? chars.shift() : tk.holder === '@' ? ' ' : '') : tk.lit);
    });
    return out.join('') + chars.join('');
  }

  var NAMED_FORMATS = {
    'general number': function (x) { return numText(toNum(x)); },
    'currency': function (x) { return FormatCurrency(x); },
    'fixed': function (x) { return FormatNumber(x, 2, -1, 0, 0); },
    'standard': function (x) { return FormatNumber(x, 2, -1, 0, -1); },
    'percent': function (x) { return FormatPercent(x, 2, -1, 0, 0); },
    'scientific': function (x) { return formatNumberPattern(toNum(x), '0.00E+00'); },
    'yes/no': function (x) { return toNum(x) !== 0 ? 'Yes' : 'No'; },
    'true/false': function (x) { return toNum(x) !== 0 ? 'True' : 'False'; },
    'on/off': function (x) { return toNum(x) !== 0 ? 'On' : 'Off'; },
    'general date': function (x) { return generalDate(toDate(x)); },
    'long date': function (x) { return longDate(toDate(x)); },
    'medium date': function (x) { return formatDatePattern(toDate(x), 'dd-mmm-yy'); },
    'short date': function (x) { return shortDate(toDate(x)); },
    'long time': function (x) { return longTime(toDate(x)); },
    'medium time': function (x) { return formatDatePattern(toDate(x), 'hh:mm AM/PM'); },
    'short time': function (x) { return shortTime(toDate(x)); }
  };

  function looksLikeDatePattern(fmt) {
    var plain = fmt.replace(/"[^"]*"|\\./g, '');
    return /[dmyhnswq]|am\/pm|a\/p/i.test(plain) && !/[0#]/.test(plain);
  }

  function Format(value, fmt, fdow, fweek) {
    if (value === null) return '';
    if (fmt === undefined || fmt === null || fmt === '') return str(value);
    var f = str(fmt);
    var named = NAMED_FORMATS[f.toLowerCase()];
    if (named) return named(value);
    if (value instanceof Date) return formatDatePattern(toDate(value), f, fdow, fweek);
    if (typeof value === 'string') {
      if (/[@&<>]/.test(f.replace(/"[^"]*"|\\./g, ''))) return formatTextPattern(value, f);
      if (parseNumText(value) !== null && !looksLikeDatePattern(f)) return formatNumberPattern(toNum(value), f);
      var d = parseDateText(value);
      if (d && looksLikeDatePattern(f)) return formatDatePattern(d, f, fdow, fweek);
      return formatTextPattern(value, f);
    }
    if (looksLikeDatePattern(f)) return formatDatePattern(toDate(value), f, fdow, fweek);
    return formatNumberPattern(toNum(value), f);
  }

  // -------------------------------------------------------------- arrays

  var BOUNDS = typeof Symbol === 'function' ? Symbol('tarn.bounds') : '__tarnBounds';
  // The lower bound alone, for the element functions' short way: an array's
  // elements run from it to length - 1 (a negative lower bound's slots are
  // named properties, a[-1]).
  var LOW = typeof Symbol === 'function' ? Symbol('tarn.low') : '__tarnLow';
  // A list of the runtime's with lower bound 0 and no bounds of its own:
  // they follow its length.
  function listOf(a) {
    Object.defineProperty(a, LOW, { value: 0, enumerable: false, writable: true });
    return a;
  }
  function setBounds(a, bounds) {
    Object.defineProperty(a, BOUNDS, { value: bounds, enumerable: false, writable: true });
    Object.defineProperty(a, LOW, { value: bounds[0][0], enumerable: false, writable: true });
  }

  function normDims(dims) {
    if (!Array.isArray(dims)) dims = [dims];
    if (dims.length === 0 || dims.length > 60) fail(9, 'dimensions');
    return dims.map(function (d) {
      var lo = 0, hi;
      if (Array.isArray(d)) { lo = toInt(d[0]); hi = toInt(d[1]); } else hi = toInt(d);
      if (hi < lo - 1) fail(9, 'bounds ' + lo + ' To ' + hi);
      return [lo, hi];
    });
  }
  function build(bounds, level, fill) {
    var b = bounds[level];
    var a = new Array(Math.max(b[1] + 1, 0));
    // A negative lower bound puts its slots on named properties (a[-1]).
    for (var i = b[0]; i <= b[1]; i++) a[i] = level + 1 < bounds.length ? build(bounds, level + 1, fill) : fill;
    setBounds(a, bounds.slice(level));
    return a;
  }
  function boundsOf(arr) {
    if (arr[BOUNDS]) return arr[BOUNDS];
    var out = [], a = arr;
    while (Array.isArray(a)) {
      out.push([0, a.length - 1]);
      a = a[0];
    }
    return out;
  }

  Tarn.makeArray = function (dims, fill) { return build(normDims(dims), 0, fill); };

  Tarn.redim = function (arr, dims, preserve) {
    var bounds = normDims(dims);
    var fresh = build(bounds, 0, undefined);
    if (!preserve || !Array.isArray(arr)) return fresh;
    (function copy(dst, src, level) {
      var b = bounds[level];
      var hi = Math.min(b[1], src.length - 1);
      for (var i = b[0]; i <= hi; i++) {
        if (!(i in src)) continue;
        if (level + 1 < bounds.length) { if (Array.isArray(src[i])) copy(dst[i], src[i], level + 1); } else dst[i] = src[i];
      }
    })(fresh, arr, 0);
    return fresh;
  };

  Tarn.items = function (arr) {
    if (!Array.isArray(arr)) fail(13);
    var bounds = boundsOf(arr), out = [];
    var idx = bounds.map(function (b) { return b[0]; });
    if (bounds.some(function (b) { return b[1] < b[0]; })) return out;
    for (;;) {
      var v = arr;
      for (var k = 0; k < idx.length && Array.isArray(v); k++) v = v[idx[k]];
      out.push(v);
      var d = 0;  // first index fastest
      while (d < idx.length && ++idx[d] > bounds[d][1]) { idx[d] = bounds[d][0]; d++; }
      if (d === idx.length) return out;
    }
  };

  Tarn.Array = function () { return listOf(Array.prototype.slice.call(arguments)); };

  function dimension(arr, dim) {
    if (!Array.isArray(arr)) fail(13);
    var n = dim === undefined ? 1 : toInt(dim);
    var b = boundsOf(arr);
    if (n < 1 || n > b.length) fail(9, 'dimension ' + n);
    return b[n - 1];
  }
  function UBound(arr, dim) { return dimension(arr, dim)[1]; }
  function LBound(arr, dim) { return dimension(arr, dim)[0]; }

  // A list that grows or shrinks keeps its lower bound; its upper bound follows.
  function followLength(arr) {
    var b = arr[BOUNDS];
    if (b && b.length === 1) arr[BOUNDS] = [[b[0][0], arr.length - 1]];
  }
  function Push(arr) {
    if (!Array.isArray(arr)) fail(13);
    var n = Array.prototype.push.apply(arr, Array.prototype.slice.call(arguments, 1));
    followLength(arr);
    return n;
  }
  function Splice(arr) {
    if (!Array.isArray(arr)) fail(13);
    var out = Array.prototype.splice.apply(arr, Array.prototype.slice.call(arguments, 1));
    followLength(arr);
    return out;
  }
  function Sort(arr, compare) {
    if (!Array.isArray(arr)) fail(13);
    return arr.sort(compare || function (a, b) {
      if (typeof a === 'number' && typeof b === 'number') return a - b;
      var x = str(a), y = str(b);
      return x < y ? -1 : x > y ? 1 : 0;
    });
  }
  // 0-based, for lists and texts alike.
  function IndexOf(where, what, from) {
    if (Array.isArray(where)) return where.indexOf(what, from === undefined ? 0 : toInt(from));
    if (where === null) return null;
    return str(where).indexOf(str(what), from === undefined ? 0 : toInt(from));
  }

  // ------------------------------------------------------------- bitwise

  function bits(v) { return toInt(v) | 0; }
  function ANDb(a, b) { return bits(a) & bits(b); }
  function ORb(a, b) { return bits(a) | bits(b); }
  function XORb(a, b) { return bits(a) ^ bits(b); }
  function NOTb(a) { return ~bits(a); }
  function Imp(a, b) {
    if (typeof a === 'boolean' && typeof b === 'boolean') return !a || b;
    return ~bits(a) | bits(b);
  }

  function RGB(r, g, b) {
    function c(v) { return Math.min(255, Math.max(0, toInt(v))); }
    return 'rgb(' + c(r) + ',' + c(g) + ',' + c(b) + ')';
  }

  // ---------------------------------------------------- functions & code

  function GetRef(name) {
    var f = typeof name === 'function' ? name : root[str(name)];
    if (typeof f !== 'function') fail(5, 'no function ' + JSON.stringify(str(name)));
    return f;
  }
  // Eval's job is to run JavaScript text, so it is the one word that does.
  function Eval(text) { return (0, eval)(str(text)); }

  // Timers take a function or a global function's name; text is never run.
  function timerFn(fn) { return typeof fn === 'function' ? fn : GetRef(fn); }
  function SetTimeout(fn, ms) {
    var extra = Array.prototype.slice.call(arguments, 2);
    return root.setTimeout.apply(root, [timerFn(fn), ms === undefined ? 0 : toNum(ms)].concat(extra));
  }
  function SetInterval(fn, ms) {
    var extra = Array.prototype.slice.call(arguments, 2);
    return root.setInterval.apply(root, [timerFn(fn), ms === undefined ? 0 : toNum(ms)].concat(extra));
  }
  function ClearTimeout(id) { root.clearTimeout(id); }
  function ClearInterval(id) { root.clearInterval(id); }

  // ------------------------------------------------------------- dialogs

  var BUTTONS = [[1], [1, 2], [3, 4, 5], [6, 7, 2], [6, 7], [4, 2]];
  function MsgBox(prompt, buttons, title, callback) {
    var style = buttons === undefined || buttons === null ? 0 : toInt(buttons);
    var set = BUTTONS[style & 7] || BUTTONS[0];
    var text = prompt === null ? 'Null' : str(prompt);
    var answer;
    if (typeof root.alert === 'function' && typeof root.confirm === 'function') {
      if (set.length === 1) { root.alert(text); answer = set[0]; }
      else answer = root.confirm(text) ? set[0] : set[set.length - 1];
    } else {
      if (typeof console !== 'undefined') console.log(text);
      answer = set[Math.min((style >> 8) & 3, set.length - 1)];
    }
    if (typeof callback === 'function') callback(answer);
    return answer;
  }
  function InputBox(prompt, title, dflt) {
    var d = dflt === undefined || dflt === null ? '' : str(dflt);
    if (typeof root.prompt !== 'function') return d;
    var answer = root.prompt(prompt === undefined ? '' : str(prompt), d);
    return answer === null ? '' : answer;
  }

  function Speak(text) {
    var synth = root.speechSynthesis;
    if (!synth || typeof root.SpeechSynthesisUtterance !== 'function') return false;
    var u = new root.SpeechSynthesisUtterance(str(text));
    if (Tarn.locale) u.lang = Tarn.locale;
    synth.speak(u);
    return true;
  }

  // Snackbar(text, ms): a brief message at the bottom of the page that goes
  // by itself after `ms` milliseconds (3000 unless given). Without a page
  // the text goes to the console.
  function Snackbar(text, ms) {
    var t = text === undefined || text === null ? '' : str(text);
    var doc = hasDom() ? root.document : null;
    if (!doc || typeof doc.createElement !== 'function' || !doc.body) {
      // Not on the channel Print writes to: a notice is no output.
      if (typeof console !== 'undefined') console.warn('Snackbar: ' + t);
      return;
    }
    var el = doc.createElement('div'), st = el.style;
    el.className = 'tarn-snackbar';
    el.setAttribute('role', 'status');
    el.textContent = t;
    st.position = 'fixed'; st.left = '50%'; st.bottom = '16px'; st.transform = 'translateX(-50%)';
    st.zIndex = '10000'; st.maxWidth = '90%'; st.padding = '10px 16px'; st.borderRadius = '4px';
    st.background = 'rgba(50,50,50,0.92)'; st.color = '#fff'; st.font = '14px sans-serif';
    st.boxShadow = '0 2px 6px rgba(0,0,0,0.3)'; st.transition = 'opacity 0.3s'; st.opacity = '1';
    doc.body.appendChild(el);
    root.setTimeout(function () {
      st.opacity = '0';
      root.setTimeout(function () { if (el.parentNode) el.parentNode.removeChild(el); }, 300);
    }, ms === undefined ? 3000 : toNum(ms));
  }

  // -------------------------------------------------- environment & page

  function GetLocale() { return Tarn.locale || new Intl.DateTimeFormat().resolvedOptions().locale; }
  function GetURLParameter(name) {
    var loc = root.location;
    if (!loc || typeof URLSearchParams !== 'function') return '';
    var v = new URLSearchParams(loc.search || '').get(str(name));
    return v === null ? '' : v;
  }

  // SysInfo(n): 0 screen width, 1 screen height, 2 window width, 3 window
  // height, 4 pixel ratio, 5 user agent, 6 language, 7 online, 8 platform,
  // 9 touch points, 10 milliseconds since the page loaded.
  function SysInfo(n) {
    var scr = root.screen || {}, nav = root.navigator || {};
    switch (toInt(n)) {
      case 0: return scr.width;
      case 1: return scr.height;
      case 2: return root.innerWidth;
      case 3: return root.innerHeight;
      case 4: return root.devicePixelRatio || 1;
      case 5: return nav.userAgent || '';
      case 6: return nav.language || GetLocale();
      case 7: return nav.onLine !== undefined ? nav.onLine : true;
      case 8: return nav.platform || (typeof process !== 'undefined' ? process.platform : '');
      case 9: return nav.maxTouchPoints || 0;
      case 10: return typeof performance !== 'undefined' ? performance.now() : 0;
    }
    return fail(5, 'SysInfo ' + n);
  }

  Tarn.currentForm = undefined;
  function formElement(f) {
    var el = f;
    if (typeof f === 'string') el = (hasDom() && root.document.getElementById(f)) || root[f];
    if (el && el.jquery) el = el[0];
    if (!el || !el.style) fail(5, 'no form ' + (typeof f === 'string' ? JSON.stringify(f) : ''));
    return el;
  }
  var EFFECTS = { fade: ['fadeIn', 'fadeOut'], slide: ['slideDown', 'slideUp'], show: ['show', 'hide'] };
  function ChangeForm(form, showEffect, hideEffect, speed) {
    var next = formElement(form), old = Tarn.currentForm;
    if (old === next) return;
    var $ = root.jQuery;
    // Only forms made jQuery Mobile pages switch through it; plain forms on a
    // page that loads jQuery Mobile switch by display like any other.
    if ($ && $.mobile && typeof $.fn.pagecontainer === 'function' && $(next).is(':jqmData(role="page")')) {
      $(':mobile-pagecontainer').pagecontainer('change', $(next), { transition: showEffect || 'none' });
    } else {
      var show = $ && EFFECTS[String(showEffect || '').toLowerCase()];
      var hide = $ && EFFECTS[String(hideEffect || '').toLowerCase()];
      if (old && old.style) {
        if (hide) $(old)[hide[1]](speed); else old.style.display = 'none';
      }
      if (show) { next.style.display = 'none'; $(next)[show[0]](speed); } else next.style.display = 'block';
    }
    Tarn.currentForm = next;
    if (old && typeof old.onhide === 'function') old.onhide();
    if (typeof next.onshow === 'function') next.onshow();
  }

  Tarn.preMainFunctions = Tarn.preMainFunctions || [];
  Tarn.startApp = function (firstform) {
    var fns = Tarn.preMainFunctions.splice(0);
    fns.forEach(function (fn) {
      try { fn(); } catch (e) { log('Start-up function failed:', e); }
    });
    if (firstform) ChangeForm(firstform);
    if (typeof root.Main === 'function') root.Main();
  };

  Tarn.appInfo = {};
  var APP_INFO = { title: 'AppTitle', version: 'AppVersion', copyright: 'AppLegalCopyright',
    buildStamp: 'AppBuildStamp', buildCounter: 'BuildCounter', tarnVersion: 'TarnVersion' };
  Tarn.setAppInfo = function (info) {
    Object.keys(APP_INFO).forEach(function (k) {
      if (info && info[k] !== undefined) { Tarn.appInfo[k] = info[k]; root[APP_INFO[k]] = info[k]; }
    });
  };

  Tarn.sounds = {};
  Tarn.decodeSound = function (id, base64) {
    var mime = base64.slice(0, 4) === 'UklG' ? 'audio/wav' : base64.slice(0, 4) === 'T2dn' ? 'audio/ogg' : 'audio/mpeg';
    var src = 'data:' + mime + ';base64,' + base64;
    var sound = typeof root.Audio === 'function' ? new root.Audio(src) : { src: src };
    Tarn.sounds[id] = sound;
    root[id] = sound;
    return sound;
  };
  function PlaySound(sound) {
    var s = typeof sound === 'string' ? Tarn.sounds[sound] || root[sound] : sound;
    if (!s || typeof s.play !== 'function') return false;
    s.currentTime = 0;
    var p = s.play();
    if (p && typeof p.catch === 'function') p.catch(function (e) { log('PlaySound:', e); });
    return true;
  }

  // ------------------------------------------------------------- network

  function encodeData(data) {
    if (data === undefined || data === null) return '';
    if (typeof data === 'string') return data;
    return Object.keys(data).map(function (k) {
      return encodeURIComponent(k) + '=' + encodeURIComponent(str(data[k]));
    }).join('&');
  }
  function withQuery(url, query) {
    return query ? url + (url.indexOf('?') >= 0 ? '&' : '?') + query : url;
  }

  function Ajax(url, method, data, success, failure) {
    var m = method ? str(method).toUpperCase() : 'GET';
    var body = encodeData(data);
    var target = str(url);
    if (m === 'GET' || m === 'HEAD') { target = withQuery(target, body); body = null; }
    var async = typeof success === 'function';
    if (typeof root.XMLHttpRequest !== 'function') {
      if (!async) throw new Error('Ajax without a callback needs a browser page');
      var init = { method: m };
      if (body !== null) { init.body = body; init.headers = { 'Content-Type': 'application/x-www-form-urlencoded' }; }
      root.fetch(target, init).then(function (res) {
        return res.text().then(function (text) {
          var req = { status: res.status, statusText: res.statusText, responseText: text };
          if (res.ok) success(text, req); else if (typeof failure === 'function') failure(req);
        });
      }, function (e) { if (typeof failure === 'function') failure({ status: 0, statusText: String(e), responseText: '' }); });
      return undefined;
    }
    var req = new root.XMLHttpRequest();
    req.open(m, target, async);
    if (body !== null) req.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
    if (async) {
      req.onload = function () {
        if (req.status >= 200 && req.status < 300) success(req.responseText, req);
        else if (typeof failure === 'function') failure(req);
      };
      req.onerror = function () { if (typeof failure === 'function') failure(req); };
    }
    try {
      req.send(body);
    } catch (e) {
      // A synchronous request that cannot reach its server answers status 0.
      if (async) throw e;
    }
    return req;
  }

  function GetJSON(url, data, success, failure) {
    var ok = function (text, req) {
      var value;
      try { value = JSON.parse(text); } catch (e) { if (typeof failure === 'function') failure(req, e); return; }
      if (typeof success === 'function') success(value);
    };
    return Ajax(withQuery(str(url), encodeData(data)), 'GET', null, ok, failure);
  }

  function ReadFile(path) {
    if (typeof root.XMLHttpRequest !== 'function') throw new Error('ReadFile needs a browser page');
    var req = new root.XMLHttpRequest();
    req.open('GET', str(path), false);
    if (typeof req.overrideMimeType === 'function') req.overrideMimeType('text/plain; charset=utf-8');
    try { req.send(null); } catch (e) { /* status stays 0 */ }
    return req;
  }

  // --------------------------------------------------------------- SQLite

  // WebSQL is gone from most current browsers. There the application's own
  // SQLite (sql.js, shipped in tarn/library/sqljs) stands in, with the same
  // interface; without a page to load it into, and without a backend given
  // to setSqlBackend, SqlOpenDatabase throws and SQLImport reports to the
  // console and its failure callback; nothing else stops.
  var NO_SQL = 'This browser has no SQLite database (WebSQL)';
  Tarn.sqlBackend = null;
  Tarn.setSqlBackend = function (open) { Tarn.sqlBackend = open; databases = {}; };
  var databases = {};

  // Where this script was loaded from: the shipped SQLite lies beside it.
  var runtimeBase = (function () {
    var s = hasDom() && root.document.currentScript;
    return s && s.src ? s.src.replace(/[^/]*$/, '') : 'tarn/';
  })();
  Tarn.sqlEngineUrl = runtimeBase + 'library/sqljs/sql-asm.js';

  var engine = null;
  // The SQLite module, once: the page's own initSqlJs, or the shipped file
  // loaded as a classic script (which works from a file:// page too).
  function sqlEngine() {
    if (engine) return engine;
    engine = new Promise(function (resolve, reject) {
      if (typeof root.initSqlJs === 'function') { resolve(); return; }
      var el = root.document.createElement('script');
      el.src = Tarn.sqlEngineUrl;
      el.onload = function () { resolve(); };
      el.onerror = function () { reject(new Error('Could not load SQLite from ' + Tarn.sqlEngineUrl)); };
      root.document.head.appendChild(el);
    }).then(function () {
      if (typeof root.initSqlJs !== 'function') throw new Error('Could not load SQLite from ' + Tarn.sqlEngineUrl);
      return root.initSqlJs();
    });
    engine.catch(function () { engine = null; });
    return engine;
  }

  // Each database's bytes live in IndexedDB under its name; a page without
  // IndexedDB keeps them for as long as it is open.
  var STORE = 'databases';
  function storage() {
    return new Promise(function (resolve) {
      if (!root.indexedDB) { resolve(null); return; }
      var req;
      try { req = root.indexedDB.open('tarn-sqlite', 1); } catch (e) { resolve(null); return; }
      req.onupgradeneeded = function () { req.result.createObjectStore(STORE); };
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { log('No database storage:', req.error && req.error.message); resolve(null); };
    });
  }
  function storeRequest(idb, mode, fn) {
    return new Promise(function (resolve, reject) {
      var t = idb.transaction(STORE, mode), r = fn(t.objectStore(STORE));
      t.oncomplete = function () { resolve(r.result); };
      t.onerror = t.onabort = function () { reject(t.error || new Error('IndexedDB ' + mode + ' failed')); };
    });
  }

  function bindable(v) {
    if (v === undefined) return null;
    if (typeof v === 'boolean') return v ? 1 : 0;
    if (v instanceof Date) return generalDate(v);
    return v;
  }

  // A database with WebSQL's interface over SQLite in the page. Transactions
  // run one after another; statements in order, each result callback may
  // queue more; a failing statement rolls back unless its error callback
  // returns false. A transaction that changed anything is stored before its
  // success callback runs, so the data outlive a reload from then on.
  function LocalDatabase(name) {
    var self = this, SQL = null, idb = null, db = null, queue = [], running = false;
    var ready = Promise.all([sqlEngine(), storage()]).then(function (r) {
      SQL = r[0];
      idb = r[1];
      return idb ? storeRequest(idb, 'readonly', function (s) { return s.get(name); }) : null;
    }).then(function (bytes) {
      db = bytes ? new SQL.Database(new Uint8Array(bytes)) : new SQL.Database();
    });

    function exec(sql, params) {
      var stmt = db.prepare(sql), rows = [];
      try {
        stmt.bind((params || []).map(bindable));
        while (stmt.step()) rows.push(stmt.getAsObject());
      } finally {
        stmt.free();
      }
      var changes = db.getRowsModified();
      var id = db.exec('SELECT last_insert_rowid()')[0].values[0][0];
      return { rows: { length: rows.length, item: function (i) { return rows[i]; } }, rowsAffected: changes, insertId: id };
    }
    // A transaction is stored unless it only read (CREATE TABLE changes no
    // rows, so the row count cannot tell).
    function reads(sql) { return /^\s*select\b/i.test(sql); }

    function runOne(job) {
      var pending = [], failed = null, wrote = false;
      var tx = { executeSql: function (sql, params, ok, bad) { pending.push({ sql: str(sql), params: params || [], ok: ok, bad: bad }); } };
      db.exec('BEGIN');
      try {
        job.body(tx);
        while (pending.length && !failed) {
          var st = pending.shift(), rs;
          if (!reads(st.sql)) wrote = true;
          try {
            rs = exec(st.sql, st.params);
          } catch (e) {
            var err = { code: 5, message: e.message }, rollback = true;
            if (typeof st.bad === 'function') {
              try { rollback = st.bad(tx, err) !== false; } catch (e2) { rollback = true; }
            }
            if (rollback) failed = err;
            continue;
          }
          if (typeof st.ok === 'function') st.ok(tx, rs);
        }
      } catch (e) {
        failed = { code: 0, message: e && e.message ? e.message : String(e) };
      }
      if (failed) {
        db.exec('ROLLBACK');
        return Promise.reject(failed);
      }
      db.exec('COMMIT');
      if (!idb || !wrote) return Promise.resolve();
      return storeRequest(idb, 'readwrite', function (s) { return s.put(db.export(), name); });
    }

    function pump() {
      if (running || !queue.length) return;
      running = true;
      var job = queue.shift();
      ready.then(function () { return runOne(job); }).then(function () {
        running = false;
        if (typeof job.onSuccess === 'function') job.onSuccess();
      }, function (err) {
        running = false;
        var e = err && err.message !== undefined ? err : { code: 0, message: String(err) };
        if (typeof job.onError === 'function') job.onError(e); else log('SQL transaction failed:', e.message);
      }).then(pump, pump);
    }

    self.transaction = function (body, onError, onSuccess) {
      queue.push({ body: body, onError: onError, onSuccess: onSuccess });
      pump();
    };
    self.readTransaction = self.transaction;
  }

  function shippedSqlite() {
    if (!hasDom() || !root.document.createElement) return null;
    return function (name) { return new LocalDatabase(name); };
  }

  function SqlOpenDatabase(name, version, displayName, size) {
    var n = str(name);
    if (databases[n]) return databases[n];
    var open = Tarn.sqlBackend || (typeof root.openDatabase === 'function' ? root.openDatabase.bind(root) : shippedSqlite());
    if (!open) throw new Error(NO_SQL);
    // An empty version accepts whatever version the database has.
    var db = open(n, version === undefined ? '' : str(version), displayName === undefined ? n : str(displayName),
      size === undefined ? 5 * 1024 * 1024 : toNum(size));
    databases[n] = db;
    return db;
  }

  function statement(item) {
    if (typeof item === 'string') return { sql: item, params: [] };
    if (!Array.isArray(item) || typeof item[0] !== 'string') fail(13, 'SQL statement');
    var rest = item.slice(1), s = { sql: item[0], params: [] };
    if (Array.isArray(rest[0])) s.params = rest.shift();
    else if (rest[0] === undefined || rest[0] === null) rest.shift();
    if (typeof rest[0] === 'function') s.onResult = rest.shift();
    else if ((rest[0] === undefined || rest[0] === null) && typeof rest[1] === 'function') rest.shift();
    if (typeof rest[0] === 'function') s.onError = rest.shift();
    return s;
  }

  function Sql(db, statements, success, failure) {
    var list = (typeof statements === 'string' ? [statements] : statements).map(statement);
    db.transaction(function (tx) {
      list.forEach(function (s) {
        tx.executeSql(s.sql, s.params, function (t, rs) { if (s.onResult) s.onResult(t, rs); },
          function (t, err) {
            // Roll back unless the statement's handler says to go on.
            return s.onError ? s.onError(t, err) !== false : true;
          });
      });
    }, function (err) {
      if (typeof failure === 'function') failure(err); else log('Sql failed:', err && err.message);
    }, function () {
      if (typeof success === 'function') success();
    });
  }

  function quoteId(name) { return '"' + String(name).replace(/"/g, '""') + '"'; }
  var INFO_TABLE = '__TarnImportInfo__';

  function SQLImport(record, callback, overwrite, failure) {
    function report(err) {
      log('SQLImport failed:', err && err.message ? err.message : err);
      if (typeof failure === 'function') failure(err);
    }
    var rec, db;
    try {
      rec = typeof record === 'string' ? JSON.parse(record) : record;
      db = SqlOpenDatabase(rec.dbname);
    } catch (e) { report(e); return; }
    var current = null;
    db.transaction(function (tx) {
      tx.executeSql('CREATE TABLE IF NOT EXISTS ' + quoteId(INFO_TABLE) + ' (dbver TEXT)', []);
      tx.executeSql('SELECT dbver FROM ' + quoteId(INFO_TABLE), [], function (t, rs) {
        if (rs.rows.length) current = rs.rows.item(0).dbver;
      });
    }, report, function () {
      if (current === rec.dbver && !overwrite) {
        if (typeof callback === 'function') callback(db, false);
        return;
      }
      // One transaction: a failure leaves the earlier database as it was.
      db.transaction(function (tx) {
        var ddl = rec.ddl || {};
        (ddl.drops || []).concat(ddl.tables || []).forEach(function (sql) { tx.executeSql(sql, []); });
        (rec.dml || []).forEach(function (entry) {
          (entry.params || []).forEach(function (row) { tx.executeSql(entry.sql, row); });
        });
        (ddl.creates || []).forEach(function (sql) { tx.executeSql(sql, []); });
        tx.executeSql('DELETE FROM ' + quoteId(INFO_TABLE), []);
        tx.executeSql('INSERT INTO ' + quoteId(INFO_TABLE) + ' (dbver) VALUES (?)', [rec.dbver === undefined ? null : rec.dbver]);
      }, report, function () {
        if (typeof callback === 'function') callback(db, true);
      });
    });
  }

  var SKIP_TABLES = ['__WebKitDatabaseInfoTable__', 'sqlite_sequence', INFO_TABLE];

  function readDatabase(db, done, failure) {
    var rec = { dbname: '', dbver: '', ddl: { drops: [], tables: [], creates: [] }, dml: [], version: 2 };
    db.transaction(function (tx) {
      tx.executeSql('SELECT name, sql, type FROM sqlite_master WHERE sql IS NOT NULL', [], function (t, rs) {
        for (var i = 0; i < rs.rows.length; i++) {
          var e = rs.rows.item(i);
          if (SKIP_TABLES.indexOf(e.name) >= 0 || /^sqlite_/.test(e.name)) continue;
          rec.ddl.drops.push('DROP ' + String(e.type).toUpperCase() + ' IF EXISTS ' + quoteId(e.name));
          if (e.type !== 'table') { rec.ddl.creates.push(e.sql); continue; }
          rec.ddl.tables.push(e.sql);
          (function (name) {
            var entry = { sql: '', params: [] };
            rec.dml.push(entry);
            t.executeSql('SELECT * FROM ' + quoteId(name), [], function (t2, rows) {
              for (var r = 0; r < rows.rows.length; r++) {
                var row = rows.rows.item(r), cols = Object.keys(row);
                if (r === 0) {
                  entry.sql = 'INSERT INTO ' + quoteId(name) + ' (' + cols.map(quoteId).join(', ') + ') VALUES (' +
                    cols.map(function () { return '?'; }).join(', ') + ')';
                }
                entry.params.push(cols.map(function (c) { return row[c]; }));
              }
            });
          })(e.name);
        }
      });
    }, function (err) {
      if (typeof failure === 'function') failure(err); else log('Reading the database failed:', err && err.message);
    }, function () {
      rec.dml = rec.dml.filter(function (e) { return e.params.length > 0; });
      done(rec);
    });
  }

  function SQLExport(db, dbname, callback, failure) {
    readDatabase(db, function (rec) {
      rec.dbname = dbname === undefined ? '' : str(dbname);
      rec.dbver = 'export-' + Date.now();
      var ordered = { dbname: rec.dbname, dbver: rec.dbver, ddl: rec.ddl, dml: rec.dml, version: 2 };
      if (typeof callback === 'function') callback(ordered);
    }, failure);
  }

  function sqlLiteral(v) {
    if (v === null || v === undefined) return 'NULL';
    if (typeof v === 'number') return Number.isFinite(v) ? String(v) : 'NULL';
    if (typeof v === 'boolean') return v ? '1' : '0';
    if (v instanceof Uint8Array || v instanceof ArrayBuffer) {
      return "X'" + Array.from(new Uint8Array(v)).map(function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('') + "'";
    }
    return "'" + String(v).replace(/'/g, "''") + "'";
  }
  Tarn.sqlLiteral = sqlLiteral;

  function SQLDump(db, callback, failure) {
    readDatabase(db, function (rec) {
      var lines = rec.ddl.tables.slice();
      rec.dml.forEach(function (e) {
        var head = e.sql.slice(0, e.sql.lastIndexOf(' VALUES ('));
        e.params.forEach(function (row) { lines.push(head + ' VALUES (' + row.map(sqlLiteral).join(', ') + ')'); });
      });
      var text = lines.concat(rec.ddl.creates).map(function (s) { return s + ';'; }).join('\n');
      if (typeof callback === 'function') callback(text);
      else if (typeof console !== 'undefined') console.log(text);
    }, failure);
  }

  // -------------------------------------------- what translated code calls
  // BASIC operators and statements whose meaning differs from JavaScript's.

  // & and Print: the BASIC texts of the values joined (Null and Empty are "").
  Tarn.cat = function () {
    var s = '';
    for (var i = 0; i < arguments.length; i++) s += str(arguments[i]);
    return s;
  };

  // + adds unless both sides are texts (Empty counts as a text then);
  // a date plus a number is a date that many days later.
  // (Each operator's numbers go the short way in a function small enough
  // to be inlined where it is called; the rest in one of its own.)
  Tarn.add = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a + b : add(a, b); };
  function add(a, b) {
    a = defaultValue(a); b = defaultValue(b);
    if (a === null || b === null) return null;
    if (typeof a === 'string' && (typeof b === 'string' || b === undefined)) return b === undefined ? a : a + b;
    if (typeof b === 'string' && a === undefined) return b;
    var n = toNum(a) + toNum(b);
    return a instanceof Date || b instanceof Date ? fromOle(n) : n;
  }
  // A date minus a number is a date; a date minus a date is in days.
  Tarn.sub = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a - b : sub(a, b); };
  function sub(a, b) {
    a = defaultValue(a); b = defaultValue(b);
    if (a === null || b === null) return null;
    var n = toNum(a) - toNum(b);
    return (a instanceof Date) !== (b instanceof Date) ? fromOle(n) : n;
  }
  // * / ^ and unary minus: numbers from BASIC operands (a text that holds
  // no number is error 13); Null gives Null.
  function arith(fn) {
    return function (a, b) {
      if (a === null || b === null) return null;
      return fn(toNum(a), toNum(b));
    };
  }
  var mul = arith(function (x, y) { return x * y; });
  Tarn.mul = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a * b : mul(a, b); };
  // Division by zero is error 11; zero by zero overflows (error 6).
  Tarn.div = function (a, b) {
    if (typeof a === 'number' && typeof b === 'number' && b !== 0) return a / b;
    if (a === null || b === null) return null;
    var x = toNum(a), y = toNum(b);
    if (y === 0) fail(x === 0 ? 6 : 11);
    return x / y;
  };
  Tarn.pow = arith(Math.pow);
  Tarn.neg = function (a) { return a === null ? null : -toNum(a) + 0; };

  // = compares as BASIC does: dates by their value, Empty as "" or 0 by the
  // other side, a number with a text that holds a number by value (any
  // other text is unequal), True as -1; Null gives Null.
  function scalar(v) { return typeof v === 'number' || typeof v === 'boolean' || v instanceof Date; }
  Tarn.eq = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a === b : eq(a, b); };
  function eq(a, b) {
    a = defaultValue(a); b = defaultValue(b);
    if (a === null || b === null) return null;
    if (a === b) return true;
    if (a === undefined) a = typeof b === 'string' ? '' : 0;
    if (b === undefined) b = typeof a === 'string' ? '' : 0;
    if (typeof a === 'string' && typeof b === 'string') return a === b;
    if (scalar(a) && scalar(b)) return toNum(a) === toNum(b);
    if (typeof a === 'string' && scalar(b)) { var t = a; a = b; b = t; }
    if (scalar(a) && typeof b === 'string') {
      if (typeof a === 'boolean') return str(a) === b;
      if (a instanceof Date) { var d = parseDateText(b); return !!d && oleSerial(d) === oleSerial(a); }
      var n = parseNumText(b);
      return n !== null && n === a;
    }
    return false;
  }

  // <, <=, > and >= order as BASIC does: numbers by value, texts by their
  // characters, a number and a text that holds a number by value, any other
  // text after every number; Empty is 0 or "" by the other side, True -1,
  // dates their serial number. Answers negative, 0 or positive; null for Null.
  function order(a, b) {
    a = defaultValue(a); b = defaultValue(b);
    if (a === null || b === null) return null;
    if (a === undefined) a = typeof b === 'string' ? '' : 0;
    if (b === undefined) b = typeof a === 'string' ? '' : 0;
    var sa = typeof a === 'string', sb = typeof b === 'string';
    if (sa && sb) return a < b ? -1 : a > b ? 1 : 0;
    if (sa || sb) {
      var other = sa ? b : a, text = sa ? a : b, n;
      if (!scalar(other)) fail(13);
      if (other instanceof Date) {
        var d = parseDateText(text);
        n = d ? oleSerial(d) : null;
      } else n = parseNumText(text);
      if (n === null) return sa ? 1 : -1;
      return sa ? n - toNum(other) : toNum(other) - n;
    }
    return toNum(a) - toNum(b);
  }
  function ordered(test) {
    return function (a, b) {
      var o = order(a, b);
      return o === null ? null : test(o);
    };
  }
  var lt = ordered(function (o) { return o < 0; }), le = ordered(function (o) { return o <= 0; });
  var gt = ordered(function (o) { return o > 0; }), ge = ordered(function (o) { return o >= 0; });
  Tarn.lt = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a < b : lt(a, b); };
  Tarn.le = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a <= b : le(a, b); };
  Tarn.gt = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a > b : gt(a, b); };
  Tarn.ge = function (a, b) { return typeof a === 'number' && typeof b === 'number' ? a >= b : ge(a, b); };

  // A For loop's start, end and step: numbers (Empty is 0, Null error 94).
  Tarn.num = function (v) { return typeof v === 'number' ? v : toNum(v); };

  // Arrays are values: assigning one copies it (every dimension, with its
  // bounds); any other value is itself.
  function copyArray(a) {
    var c = a.map(function (x) { return Array.isArray(x) ? copyArray(x) : x; });
    if (a[BOUNDS]) setBounds(c, a[BOUNDS]);
    else if (a[LOW] !== undefined) listOf(c);
    return c;
  }
  // An object with a Default member gives that member's value.
  Tarn.val = function (v) { return typeof v !== 'object' || v === null ? v : Array.isArray(v) ? copyArray(v) : defaultValue(v); };

  // \ and Mod round both operands to whole numbers (half to even) first.
  function wholeOperands(a, b) {
    var x = toInt(a), y = toInt(b);
    if (y === 0) fail(11);
    return [x, y];
  }
  // Whole numbers of 32 bits with a divisor other than 0 need no rounding.
  function whole(a, b) { return typeof a === 'number' && typeof b === 'number' && (a | 0) === a && (b | 0) === b && b !== 0; }
  Tarn.idiv = function (a, b) { return whole(a, b) ? Math.trunc(a / b) + 0 : idiv(a, b); };
  function idiv(a, b) {
    if (a === null || b === null) return null;
    var o = wholeOperands(a, b);
    return Math.trunc(o[0] / o[1]) + 0;
  }
  Tarn.mod = function (a, b) { return whole(a, b) ? (a % b) + 0 : mod(a, b); };
  function mod(a, b) {
    if (a === null || b === null) return null;
    var o = wholeOperands(a, b);
    return (o[0] % o[1]) + 0;
  }

  // #...# literals, read by the translator: always local wall-clock time.
  // Without a year the literal means the current year.
  Tarn.dateLiteral = function (y, mo, d, h, mi, s) {
    return mkDate(y === undefined ? new Date().getFullYear() : y, mo - 1, d, h, mi, s);
  };

  // Elements: a(i, j) reads Tarn.at(a, i, j), a(i) = v is Tarn.put(a, i, v).
  // Indices are checked against the array's bounds (error 9). A name the
  // translator cannot tell apart goes here too: a function is called with
  // the arguments instead. Other objects are indexed as maps.
  function subscript(arr, i) {
    var k = typeof i === 'number' && Math.floor(i) === i ? i : toInt(i);
    var b = arr[BOUNDS];
    if (b ? k < b[0][0] || k > b[0][1] : k < 0 || k >= arr.length) fail(9, 'index ' + k);
    return k;
  }
  function element(a, args, from) {
    for (var n = from; n < args.length; n++) {
      if (!Array.isArray(a)) {
        if (hasDefault(a)) return a.Tarn$default.apply(a, Array.prototype.slice.call(args, n));
        if (n > from || a === null || typeof a !== 'object' || args.length - from !== 1) fail(n > from ? 9 : 13);
        return a[args[n]];
      }
      a = a[subscript(a, args[n])];
    }
    return a;
  }
  Tarn.at = function (a) {
    if (typeof a === 'function') return a.apply(undefined, Array.prototype.slice.call(arguments, 1));
    return element(a, arguments, 1);
  };
  // name(args) where the program has a variable named like the built-in
  // function `builtin` (For year = ... and later Year(d)): an array in the
  // variable is indexed, a function called, otherwise the built-in runs.
  Tarn.atOr = function (v, builtin) {
    var args = Array.prototype.slice.call(arguments, 2);
    if (Array.isArray(v) || typeof v === 'function' || typeof builtin !== 'function') return Tarn.at.apply(undefined, [v].concat(args));
    return builtin.apply(undefined, args);
  };
  // obj.name(args): a method is called on obj, an array field indexed.
  Tarn.atOf = function (obj, name) {
    var v = obj[name];
    if (typeof v === 'function') return v.apply(obj, Array.prototype.slice.call(arguments, 2));
    return element(v, arguments, 2);
  };
  // One and two subscripts, the common cases, without the general path's
  // argument lists: a whole index inside the bounds goes straight through.
  // Every array made here (Dim, ReDim, Array, Split...) knows its lower
  // bound (LOW); an array from elsewhere, a function or any other value
  // takes the general path.
  Tarn.at1 = function (a, i) {
    return a != null && i >= a[LOW] && i < a.length && (i | 0) === i ? a[i] : Tarn.at(a, i);
  };
  Tarn.at2 = function (a, i, j) {
    var row;
    return a != null && i >= a[LOW] && i < a.length && (i | 0) === i && (row = a[i]) != null &&
      j >= row[LOW] && j < row.length && (j | 0) === j ? row[j] : Tarn.at(a, i, j);
  };
  Tarn.put1 = function (a, i, v) {
    if (a != null && i >= a[LOW] && i < a.length && (i | 0) === i) return (a[i] = v);
    return Tarn.put(a, i, v);
  };
  Tarn.put2 = function (a, i, j, v) {
    var row;
    if (a != null && i >= a[LOW] && i < a.length && (i | 0) === i && (row = a[i]) != null &&
      j >= row[LOW] && j < row.length && (j | 0) === j) return (row[j] = v);
    return Tarn.put(a, i, j, v);
  };
  Tarn.put = function (a) {
    var last = arguments.length - 2, value = arguments[last + 1];
    if (last < 1) fail(9);
    var where = last > 1 ? element(a, Array.prototype.slice.call(arguments, 0, last), 1) : a;
    var k = arguments[last];
    if (Array.isArray(where)) where[subscript(where, k)] = value;
    else if (where !== null && typeof where === 'object' && last === 1) where[k] = value;
    else fail(last > 1 ? 9 : 13);
    return value;
  };

  // The Err object: the last error that On Error Resume Next (or a Catch)
  // took, until Clear, On Error or the next error. Err alone is Err.Number.
  var Err = {
    Number: 0, Description: '', Source: '', HelpFile: '', HelpContext: 0,
    Raise: function (number, source, description, helpFile, helpContext) {
      var n = toInt(number);
      if (n === 0) n = 5;
      var e = new TarnError(n, undefined, description === undefined || description === null ? undefined : str(description),
        source === undefined || source === null ? '' : str(source));
      e.helpFile = helpFile === undefined ? '' : str(helpFile);
      e.helpContext = helpContext === undefined ? 0 : toInt(helpContext);
      throw e;
    },
    Clear: function () {
      Err.Number = 0; Err.Description = ''; Err.Source = ''; Err.HelpFile = ''; Err.HelpContext = 0;
    },
    valueOf: function () { return Err.Number; },
    toString: function () { return str(Err.Number); }
  };
  // What Err holds for an error the program caught: a BASIC error as it is,
  // a JavaScript one by its kind.
  Tarn.setErr = function (e) {
    Err.Clear();
    if (e instanceof TarnError) {
      Err.Number = e.number; Err.Description = e.description; Err.Source = e.source;
      Err.HelpFile = e.helpFile || ''; Err.HelpContext = e.helpContext || 0;
      return;
    }
    Err.Number = e instanceof TypeError ? 438 : e instanceof ReferenceError ? 500 : e instanceof RangeError ? 28 : 5;
    Err.Description = e instanceof Error ? String(e.message) : e === undefined || e === null ? '' : str(e);
  };

  // ByRef: a caller hands over a plain variable as a Ref that reads and
  // writes it; a procedure that writes its parameter works on the Ref it
  // was given, or on a box of its own for a plain value.
  class Ref {
    constructor(get, set) { this.get = get; this.set = set; }
    get v() { return this.get(); }
    set v(x) { this.set(x); }
  }
  Tarn.Ref = Ref;
  Tarn.ref = function (get, set) { return new Ref(get, set); };
  // An element handed to a ByRef parameter: the array and the subscripts
  // as they were at the call (checked then); a function's value goes as it is.
  Tarn.refAt = function (a) {
    var idx = Array.prototype.slice.call(arguments, 1);
    if (typeof a === 'function') return a.apply(undefined, idx);
    element(a, arguments, 1);
    return new Ref(function () { return element(a, idx, 0); },
      function (x) { Tarn.put.apply(undefined, [a].concat(idx, [x])); });
  };
  Tarn.byRef = function (v) {
    if (v instanceof Ref) return v;
    var box = v;
    return new Ref(function () { return box; }, function (x) { box = x; });
  };

  // Execute: running code text is the statement's job. The text is
  // JavaScript, run at the page's top level (the application carries no
  // BASIC translator).
  Tarn.execute = function (code) { (0, eval)(str(code)); };

  // Chain: the page moves to another application's address. Addresses that
  // would run code instead of loading a page are refused.
  Tarn.chain = function (url) {
    var u = str(url), loc = root.location;
    var scheme;
    try {
      scheme = new URL(u, loc && loc.href ? loc.href : 'http://localhost/').protocol;
    } catch (e) {
      scheme = (/^([a-z][a-z0-9+.-]*:)/i.exec(u.replace(/[\u0000-\u0020]/g, '')) || [''])[0];
    }
    if (/^(javascript|data|vbscript):$/i.test(scheme)) fail(5, 'Chain to a ' + scheme + ' address');
    if (!loc) fail(5, 'Chain needs a page');
    if (typeof loc.assign === 'function') loc.assign(u); else loc.href = u;
  };

  // WaitCursor True/False: the page's busy cursor.
  Tarn.waitCursor = function (on) {
    if (!hasDom() || !root.document.body || !root.document.body.style) return;
    root.document.body.style.cursor = CBool(on) ? 'wait' : '';
  };

  // ----------------------------------------------------------- constants

  var CONSTANTS = {
    True: true, False: false,
    TristateFalse: 0, TristateTrue: -1, TristateUseDefault: -2,
    vbFalse: 0, vbTrue: -1, vbUseDefault: -2,
    vbOKOnly: 0, vbOKCancel: 1, vbAbortRetryIgnore: 2, vbYesNoCancel: 3, vbYesNo: 4, vbRetryCancel: 5,
    vbCritical: 16, vbQuestion: 32, vbExclamation: 48, vbInformation: 64,
    vbDefaultButton1: 0, vbDefaultButton2: 256, vbDefaultButton3: 512, vbDefaultButton4: 768,
    vbApplicationModal: 0, vbSystemModel: 4096,
    vbOK: 1, vbCancel: 2, vbAbort: 3, vbRetry: 4, vbIgnore: 5, vbYes: 6, vbNo: 7,
    vbBinaryCompare: 0, vbTextCompare: 1,
    vbUseSystemDayOfWeek: 0, vbSunday: 1, vbMonday: 2, vbTuesday: 3, vbWednesday: 4,
    vbThursday: 5, vbFriday: 6, vbSaturday: 7,
    vbUseSystem: 0, vbFirstJan1: 1, vbFIRSTFOURDAYS: 2, vbFIRSTFULLWEEK: 3,
    vbGeneralDate: 0, vbLongDate: 1, vbShortDate: 2, vbLongTime: 3, vbShortTime: 4,
    // Fixed date layouts, usable with Format and FormatDateTime.
    vbYYYYMMDD: 'yyyymmdd', vbDDdotMMdotYY: 'dd.mm.yy', vbDDdotMMdotYYYY: 'dd.mm.yyyy',
    vbYYslashMMslashDD: 'yy/mm/dd', vbDDslashMMslashYY: 'dd/mm/yy', vbYYYYhyphenMMhyphenDD: 'yyyy-mm-dd',
    vbEmpty: 0, vbNull: 1, vbInteger: 2, vbLong: 3, vbSingle: 4, vbDouble: 5, vbCurrency: 6,
    vbDate: 7, vbString: 8, vbObject: 9, vbError: 10, vbBoolean: 11, vbVariant: 12,
    vbDataObject: 13, vbDecimal: 14, vbByte: 17, vbArray: 8192,
    vbCR: '\r', vbLF: '\n', vbCRLF: '\r\n', vbTab: '\t', vbVerticalTab: '\v', vbNullString: '',
    // Colours are CSS texts, the form RGB gives, so they compare equal.
    vbBlack: 'rgb(0,0,0)', vbRed: 'rgb(255,0,0)', vbGreen: 'rgb(0,255,0)', vbBlue: 'rgb(0,0,255)',
    vbYellow: 'rgb(255,255,0)', vbMagenta: 'rgb(255,0,255)', vbCyan: 'rgb(0,255,255)', vbWhite: 'rgb(255,255,255)'
  };

  var FUNCTIONS = {
    Abs: Abs, Ajax: Ajax, Asc: Asc, Atn: Atn, CBool: CBool, CByte: CByte, CCur: CCur, CDate: CDate,
    CDbl: CDbl, ChangeForm: ChangeForm, Chr: Chr, CInt: CInt, CLng: CLng, ClearTimeout: ClearTimeout,
    ClearInterval: ClearInterval, Cos: Cos, CSng: CSng, CStr: CStr, DateAdd: DateAdd, DateDiff: DateDiff,
    DatePart: DatePart, DateSerial: DateSerial, DateValue: DateValue, Day: Day, Eval: Eval, Exp: Exp,
    Filter: Filter, Fix: Fix, Format: Format, FormatCurrency: FormatCurrency, FormatDateTime: FormatDateTime,
    FormatNumber: FormatNumber, FormatPercent: FormatPercent, GetJSON: GetJSON, GetLocale: GetLocale,
    GetRef: GetRef, GetURLParameter: GetURLParameter, Hex: Hex, Hour: Hour, Imp: Imp, IndexOf: IndexOf,
    InputBox: InputBox, InStr: InStr, InStrRev: InStrRev, Int: Int, IsArray: IsArray, IsDate: IsDate,
    IsEmpty: IsEmpty, IsNull: IsNull, IsNumeric: IsNumeric, IsObject: IsObject, Join: Join, LBound: LBound,
    LCase: LCase, Left: Left, LeftB: LeftB, Len: Len, LenB: LenB, Log: Log, Log10: Log10, LTrim: LTrim,
    Mid: Mid, MidB: MidB, Minute: Minute, Month: Month, MonthName: MonthName, MsgBox: MsgBox, Now: Now,
    Oct: Oct, Push: Push, ReadFile: ReadFile, Replace: Replace, RGB: RGB, Right: Right, RightB: RightB,
    Rnd: Rnd, Round: Round, RTrim: RTrim, Second: Second, SetTimeout: SetTimeout, SetInterval: SetInterval,
    Sgn: Sgn, Sin: Sin, Sort: Sort, Space: Space, Speak: Speak, Splice: Splice, Split: Split,
    SQLImport: SQLImport, SQLExport: SQLExport, SqlOpenDatabase: SqlOpenDatabase, SQLDump: SQLDump,
    Sql: Sql, Sqr: Sqr, StrComp: StrComp, StrReverse: StrReverse, SysInfo: SysInfo, Tan: Tan, Time: Time,
    TimeSerial: TimeSerial, TimeValue: TimeValue, Trim: Trim, TypeName: TypeName, UBound: UBound,
    UCase: UCase, VarType: VarType, Weekday: Weekday, ANDb: ANDb, ORb: ORb, XORb: XORb, NOTb: NOTb,
    WeekdayName: WeekdayName, Year: Year, PlaySound: PlaySound, Snackbar: Snackbar
  };

  Object.keys(CONSTANTS).forEach(function (k) { root[k] = CONSTANTS[k]; });
  Object.keys(FUNCTIONS).forEach(function (k) { root[k] = FUNCTIONS[k]; });
  // A page may set these before the runtime loads; keep what it set.
  // (An element with such an id is not an own property of the window.)
  var own = function (k) { return Object.prototype.hasOwnProperty.call(root, k); };
  ['AppTitle', 'AppVersion', 'AppLegalCopyright', 'AppBuildStamp', 'TarnVersion'].forEach(function (k) {
    if (!own(k)) root[k] = '';
  });
  if (!own('BuildCounter')) root.BuildCounter = 0;
  if (!Object.getOwnPropertyDescriptor(root, 'TarnCurrentForm')) {
    Object.defineProperty(root, 'TarnCurrentForm', {
      get: function () { return Tarn.currentForm; },
      set: function (f) { Tarn.currentForm = f; },
      configurable: true
    });
  }

  // The object words of the dialect: the page's body and the device's
  // position service.
  [['body', function () { return hasDom() ? root.document.body : undefined; }],
    ['geolocation', function () { return root.navigator ? root.navigator.geolocation : undefined; }]].forEach(function (g) {
    if (!Object.getOwnPropertyDescriptor(root, g[0])) Object.defineProperty(root, g[0], { get: g[1], configurable: true });
  });

  // The objects of the dialect the runtime makes.
  var OBJECTS = { Err: Err };
  Object.keys(OBJECTS).forEach(function (k) { root[k] = OBJECTS[k]; });
  Tarn.objects = Object.keys(OBJECTS);
  Tarn.functions = Object.keys(FUNCTIONS);
  Tarn.constants = Object.keys(CONSTANTS);

  if (typeof module === 'object' && module && module.exports) module.exports = Tarn;
})(typeof globalThis !== 'undefined' ? globalThis : this);
