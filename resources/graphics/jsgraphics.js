/* Velk - a small drawing library for the INR chart of the report page.
   new jsGraphics(id) draws into the element with that id: shapes are collected and
   written as absolutely placed boxes when paint() is called. */
function jsGraphics(id) {
  this.cnv = document.getElementById(id);
  this.color = "#000000";
  this.html = "";
}

jsGraphics.prototype.setColor = function (c) {
  this.color = c;
};

jsGraphics.prototype.fillRect = function (x, y, w, h) {
  x = Math.round(x); y = Math.round(y); w = Math.round(w); h = Math.round(h);
  if (w <= 0 || h <= 0) return;
  this.html += '<div style="position:absolute;overflow:hidden;left:' + x + 'px;top:' + y +
    'px;width:' + w + 'px;height:' + h + 'px;background-color:' + this.color + ';"></div>';
};

jsGraphics.prototype.drawRect = function (x, y, w, h) {
  this.fillRect(x, y, w, 1);
  this.fillRect(x, y + h - 1, w, 1);
  this.fillRect(x, y, 1, h);
  this.fillRect(x + w - 1, y, 1, h);
};

/* A line as a run of one-pixel boxes (Bresenham). */
jsGraphics.prototype.drawLine = function (x1, y1, x2, y2) {
  x1 = Math.round(x1); y1 = Math.round(y1); x2 = Math.round(x2); y2 = Math.round(y2);
  var dx = Math.abs(x2 - x1), dy = Math.abs(y2 - y1);
  var sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx - dy;
  for (var guard = 0; guard < 1000; guard++) {
    this.fillRect(x1, y1, 1, 1);
    if (x1 === x2 && y1 === y2) break;
    var e2 = 2 * err;
    if (e2 > -dy) { err -= dy; x1 += sx; }
    if (e2 < dx) { err += dx; y1 += sy; }
  }
};

jsGraphics.prototype.drawString = function (text, x, y) {
  this.html += '<div style="position:absolute;white-space:nowrap;font-size:9px;font-family:sans-serif;left:' +
    Math.round(x) + 'px;top:' + Math.round(y) + 'px;color:' + this.color + ';">' + text + '</div>';
};

jsGraphics.prototype.paint = function () {
  if (this.cnv) this.cnv.insertAdjacentHTML("beforeend", this.html);
  this.html = "";
};

jsGraphics.prototype.clear = function () {
  this.html = "";
  if (this.cnv) this.cnv.innerHTML = "";
};
