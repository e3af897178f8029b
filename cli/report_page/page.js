'use strict';
// The report's page: the summary, the charts and the rest, built from the
// two blocks of data above (the summary as JSON, every frame as CSV). The
// charts are Chart.js line charts; what is drawn is thinned to a few points
// per pixel column (the smallest and largest value of each), the full series
// stay beside them, and the view is shared by every chart.
(function () {
  const summary = JSON.parse(document.getElementById('qv-summary').textContent);
  const csvText = document.getElementById('qv-csv').textContent.replace(/^\s+/, '');

  const palette = ['#1f77b4', '#ff7f0e', '#2ca02c', '#9467bd', '#8c564b', '#e377c2', '#17becf', '#bcbd22',
    '#7f7f7f', '#393b79'];

  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (k === 'class') e.className = v; else e.setAttribute(k, v);
    }
    for (const c of children) e.append(c instanceof Node ? c : document.createTextNode(String(c)));
    return e;
  }

  // m:ss, with as many decimals as a step of `step` seconds needs (two
  // when no step is given).
  function timeText(t, step) {
    const digits = step === undefined ? 2 : step < 0.1 ? 2 : step < 1 ? 1 : 0;
    const unit = Math.pow(10, digits);
    const whole = Math.round(Math.abs(t) * unit);  // rounded once, so 59.97 s reads 1:00
    const m = Math.floor(whole / (60 * unit));
    const s = (whole - m * 60 * unit) / unit;
    return (t < 0 ? '-' : '') + m + ':' + s.toFixed(digits).padStart(digits ? 3 + digits : 2, '0');
  }

  // ---- the data ----
  function parseCsv(text) {
    const lines = text.split('\n').filter((l) => l.length);
    const header = lines[0].split(',');
    const rows = lines.slice(1).map((l) => l.split(','));
    return { header, rows };
  }
  const table = parseCsv(csvText);
  const column = (name) => table.header.indexOf(name);
  const timeCol = column('time');
  const times = Float64Array.from(table.rows, (r) => Number(r[timeCol]));

  // One series a column: every row's value, NaN where the cell is empty.
  function series(name) {
    const c = column(name);
    return Float64Array.from(table.rows, (r) => (r[c] === '' || r[c] === undefined ? NaN : Number(r[c])));
  }

  // ---- thinning ----
  function lowerBound(xs, v) {
    let lo = 0, hi = xs.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (xs[mid] < v) lo = mid + 1; else hi = mid; }
    return lo;
  }

  // The points of xs/ys within [lo, hi] (and one beyond each side), at most
  // a handful per pixel column: each column's first, smallest, largest and
  // last value in their order, and its first and last gap, so that neither
  // a one-frame spike nor a one-frame gap is lost at any zoom.
  function thin(xs, ys, lo, hi, columns) {
    const i0 = Math.max(0, lowerBound(xs, lo) - 1);
    const i1 = Math.min(xs.length, lowerBound(xs, hi) + 1);
    const out = [];
    const point = (i) => ({ x: xs[i], y: Number.isNaN(ys[i]) ? null : ys[i] });
    if (i1 - i0 <= columns * 2) {
      for (let i = i0; i < i1; ++i) out.push(point(i));
      return out;
    }
    const width = (hi - lo) / columns;
    let col = null, picks = [];
    let first = -1, last = -1, minI = -1, maxI = -1, gap0 = -1, gap1 = -1;
    const flush = () => {
      if (first < 0) return;
      picks = [first, minI, maxI, gap0, gap1, last].filter((i) => i >= 0).sort((a, b) => a - b);
      let prev = -1;
      for (const i of picks) if (i !== prev) { out.push(point(i)); prev = i; }
    };
    for (let i = i0; i < i1; ++i) {
      const c = Math.floor((xs[i] - lo) / width);
      if (c !== col) {
        flush();
        col = c; first = i; minI = maxI = gap0 = gap1 = -1;
      }
      last = i;
      const y = ys[i];
      if (Number.isNaN(y)) {
        if (gap0 < 0) gap0 = i;
        gap1 = i;
      } else {
        if (minI < 0 || y < ys[minI]) minI = i;
        if (maxI < 0 || y > ys[maxI]) maxI = i;
      }
    }
    flush();
    return out;
  }

  // ---- the shared view and zoom/pan ----
  const charts = [];
  const full = { lo: times.length ? times[0] : 0, hi: times.length ? times[times.length - 1] : 1 };
  if (!(full.hi > full.lo)) full.hi = full.lo + 1;
  const framePeriod = summary.video.fps_num > 0 ? summary.video.fps_den / summary.video.fps_num : 0.04;
  const view = { lo: full.lo, hi: full.hi };
  let marker = null;  // a moment picked from the thumbnails

  function columnsOf(chart) { return Math.max(16, Math.round(chart.chartArea ? chart.chartArea.width : chart.width)); }

  function rethin(chart) {
    for (const ds of chart.data.datasets) {
      ds.data = thin(ds.qvFull.x, ds.qvFull.y, view.lo, view.hi, columnsOf(chart));
    }
  }

  function setView(lo, hi) {
    const minSpan = Math.min(full.hi - full.lo, Math.max(10 * framePeriod, 1e-3));
    let span = Math.max(minSpan, Math.min(hi - lo, full.hi - full.lo));
    lo = Math.max(full.lo, Math.min(lo, full.hi - span));
    view.lo = lo;
    view.hi = lo + span;
    for (const chart of charts) {
      chart.options.scales.x.min = view.lo;
      chart.options.scales.x.max = view.hi;
      rethin(chart);
      chart.update('none');
    }
    const text = document.getElementById('qv-view-text');
    if (text) {
      text.textContent = view.lo <= full.lo && view.hi >= full.hi ? 'whole flight'
        : timeText(view.lo) + ' to ' + timeText(view.hi);
    }
  }

  function zoomAround(centre, factor) {
    setView(centre - (centre - view.lo) * factor, centre + (view.hi - centre) * factor);
  }

  function attachZoom(chart) {
    const canvas = chart.canvas;
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      const x = chart.scales.x.getValueForPixel(e.offsetX);
      zoomAround(Math.min(view.hi, Math.max(view.lo, x)), Math.exp(e.deltaY * 0.0015));
    }, { passive: false });
    let drag = null;
    canvas.addEventListener('pointerdown', (e) => {
      drag = { x: e.clientX, lo: view.lo, hi: view.hi };
      canvas.setPointerCapture(e.pointerId);
      canvas.parentElement.classList.add('dragging');
    });
    canvas.addEventListener('pointermove', (e) => {
      if (!drag) return;
      const perPixel = (drag.hi - drag.lo) / Math.max(1, chart.chartArea.width);
      const shift = (drag.x - e.clientX) * perPixel;
      setView(drag.lo + shift, drag.hi + shift);
    });
    const end = () => { drag = null; canvas.parentElement.classList.remove('dragging'); };
    canvas.addEventListener('pointerup', end);
    canvas.addEventListener('pointercancel', end);
    canvas.addEventListener('dblclick', () => setView(full.lo, full.hi));
  }

  for (const bar of document.querySelectorAll('.toolbar[data-chart]')) {
    bar.addEventListener('click', (e) => {
      const z = e.target.getAttribute && e.target.getAttribute('data-zoom');
      if (!z) return;
      const centre = (view.lo + view.hi) / 2;
      if (z === 'in') zoomAround(centre, 0.5);
      else if (z === 'out') zoomAround(centre, 2);
      else setView(full.lo, full.hi);
    });
  }

  // ---- what is drawn beside the traces ----
  // The CSV has a row for every frame from frame 0 on.
  const frameTime = (n) => (n >= 0 && n < times.length ? times[n] : n * framePeriod);

  // Frames that did not decode: a pale band over the chart and a solid mark
  // along its top, at least a pixel wide, so that a single frame shows at
  // the whole flight's zoom.
  const failedBands = {
    id: 'qvFailed',
    beforeDatasetsDraw(chart) {
      const area = chart.chartArea, x = chart.scales.x, ctx = chart.ctx;
      const drawn = [];
      ctx.save();
      for (const [first, last] of summary.failed) {
        const t0 = frameTime(first) - framePeriod / 2, t1 = frameTime(last) + framePeriod / 2;
        if (t1 < view.lo || t0 > view.hi) continue;
        let p0 = Math.floor(x.getPixelForValue(Math.max(t0, view.lo)));
        let p1 = Math.ceil(x.getPixelForValue(Math.min(t1, view.hi)));
        p0 = Math.max(Math.floor(area.left), p0);
        p1 = Math.min(Math.ceil(area.right), Math.max(p1, p0 + 1));
        if (p1 <= p0) p0 = p1 - 1;
        ctx.fillStyle = 'rgba(214, 39, 40, 0.16)';
        ctx.fillRect(p0, area.top, p1 - p0, area.bottom - area.top);
        ctx.fillStyle = 'rgb(214, 39, 40)';
        ctx.fillRect(p0, area.top, p1 - p0, 6);
        drawn.push({ first, last, left: p0, right: p1 });
      }
      ctx.restore();
      chart.$qvFailed = drawn;
    },
  };

  // Each shown channel's min, median and max.
  const rangeLines = {
    id: 'qvRanges',
    afterDatasetsDraw(chart) {
      const area = chart.chartArea, ctx = chart.ctx;
      ctx.save();
      chart.data.datasets.forEach((ds, i) => {
        if (!ds.qvRange || !chart.isDatasetVisible(i)) return;
        const y = chart.scales[ds.yAxisID || 'y'];
        for (const [key, dash] of [['min', [6, 4]], ['median', [2, 3]], ['max', [6, 4]]]) {
          const py = Math.round(y.getPixelForValue(ds.qvRange[key])) + 0.5;
          if (py < area.top || py > area.bottom) continue;
          ctx.strokeStyle = ds.borderColor;
          ctx.globalAlpha = 0.8;
          ctx.lineWidth = 1;
          ctx.setLineDash(dash);
          ctx.beginPath();
          ctx.moveTo(area.left, py);
          ctx.lineTo(area.right, py);
          ctx.stroke();
        }
      });
      ctx.restore();
    },
  };

  const momentLine = {
    id: 'qvMoment',
    afterDatasetsDraw(chart) {
      if (marker === null || marker < view.lo || marker > view.hi) return;
      const area = chart.chartArea, ctx = chart.ctx;
      const px = Math.round(chart.scales.x.getPixelForValue(marker)) + 0.5;
      ctx.save();
      ctx.strokeStyle = '#111';
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.moveTo(px, area.top);
      ctx.lineTo(px, area.bottom);
      ctx.stroke();
      ctx.restore();
    },
  };

  function lineChart(canvas, datasets, scales, extraPlugins) {
    const chart = new Chart(canvas, {
      type: 'line',
      data: { datasets },
      options: {
        parsing: false,
        normalized: true,
        animation: false,
        maintainAspectRatio: false,
        spanGaps: false,
        elements: { point: { radius: 0, hitRadius: 4 }, line: { borderWidth: 1.25, tension: 0 } },
        interaction: { mode: 'nearest', axis: 'x', intersect: false },
        scales: Object.assign({
          x: {
            type: 'linear', min: view.lo, max: view.hi,
            title: { display: true, text: 'video time (min:s)' },
            ticks: { maxRotation: 0, callback(v) { return timeText(v, (view.hi - view.lo) / 10); } },
          },
        }, scales),
        plugins: {
          legend: { position: 'top', labels: { boxWidth: 14 } },
          tooltip: {
            callbacks: {
              title(items) { return items.length ? 'time ' + timeText(items[0].parsed.x) : ''; },
            },
          },
        },
        onResize(c) { rethin(c); },
      },
      plugins: [failedBands, momentLine].concat(extraPlugins || []),
    });
    rethin(chart);
    chart.update('none');
    charts.push(chart);
    attachZoom(chart);
    return chart;
  }

  // ---- the summary ----
  function summaryBody() {
    const body = document.getElementById('qv-summary-body');
    const v = summary.video;
    const facts = el('dl', { class: 'facts' });
    const fact = (k, val) => { facts.append(el('dt', {}, k), el('dd', {}, val)); };
    fact('video', v.frames + ' frames, ' + v.width + 'x' + v.height + ', ' + v.fps_text + ' fps, ' +
      timeText(v.duration_s));
    if (summary.train) {
      const t = summary.train;
      fact('pulse train', t.channels + ' servo channel' + (t.channels === 1 ? '' : 's') + ', a pulse frame every ' +
        t.frame_period_ms.toFixed(2) + ' ms, ' + t.pulse_us.toFixed(0) + ' µs marker pulses, ' + t.polarity +
        (t.channels > 10 ? ' (the first 10 are decoded)' : ''));
      fact('read from', 'audio stream ' + summary.chosen.stream + ', channel ' + summary.chosen.channel + ': ' +
        summary.chosen.why);
      const d = summary.decoded;
      const share = el('span', { class: 'share', title: (100 * d.share).toFixed(1) + '%' },
        el('span', { style: 'width:' + (100 * d.share).toFixed(2) + '%' }));
      const dd = el('dd', {}, d.decoded + ' of ' + d.analysed + ' analysed frames (' + (100 * d.share).toFixed(1) +
        '%) decoded with the train\'s structure', share);
      facts.append(el('dt', {}, 'decoded'), dd);
    } else {
      fact('pulse train', 'none found in any audio channel');
    }
    if (summary.tone) {
      const t = summary.tone;
      fact('tone', 'audio stream ' + t.stream + ', channel ' + t.channel + ': ' + t.passes.length + ' fly-by pass' +
        (t.passes.length === 1 ? '' : 'es') + '; the Doppler readout\'s reference ' + t.ref_hz.toFixed(2) + ' Hz, ' +
        t.reference + (t.readout ? ' (bin ' + t.ref_bin + ' of a 2^' + t.fft_exp + ' transform)' : ', which no bin of the transform stands near'));
    }
    body.append(facts);

    const streams = el('table', {});
    streams.append(el('tr', {}, ...['stream', 'channel', 'level', 'train', 'servos', 'period', 'polarity',
      'decoded'].map((h) => el('th', {}, h))));
    for (const a of summary.audio) {
      const row = el('tr', a.chosen ? { class: 'chosen' } : {},
        el('td', {}, a.stream), el('td', {}, a.channel),
        el('td', {}, a.level_dbfs === null ? 'silent' : a.level_dbfs.toFixed(1) + ' dBFS'),
        el('td', {}, a.pulse_train ? (a.chosen ? 'yes (read)' : 'yes') : 'no'),
        el('td', {}, a.pulse_train ? a.servo_channels : '-'),
        el('td', {}, a.pulse_train ? a.frame_period_ms.toFixed(2) + ' ms' : '-'),
        el('td', {}, a.pulse_train ? a.polarity : '-'),
        el('td', {}, a.pulse_train ? a.decoded_frames + ' of ' + a.analysed_frames : '-'));
      streams.append(row);
    }
    const tables = el('div', { class: 'tables' });
    if (!summary.audio.length) body.append(el('p', { class: 'empty' }, 'The input has no audio stream.'));
    else tables.append(el('div', {}, el('p', { class: 'hint' }, 'Audio channels:'), streams));
    body.append(tables);

    if (summary.servos.length) {
      const ranges = el('table', {});
      ranges.append(el('tr', {}, ...['servo', 'min', 'median', 'max'].map((h) => el('th', {}, h))));
      for (const s of summary.servos) {
        ranges.append(el('tr', {}, el('td', {}, s.channel), el('td', {}, s.min), el('td', {}, s.median),
          el('td', {}, s.max)));
      }
      tables.append(el('div', {}, el('p', { class: 'hint' }, 'Ranges in µs from 1520 µs over the ' +
        summary.agreeing_frames + ' frames whose decode agrees with their neighbours:'), ranges));
    }
    if (summary.warnings.length) {
      body.append(el('p', {}, 'What the renders would say:'));
      body.append(el('ul', { class: 'warnings' }, ...summary.warnings.map((w) => el('li', {}, w))));
    }
  }

  // ---- the charts ----
  let servoChart = null, toneChart = null;
  function servoCharts() {
    const count = summary.train ? Math.min(summary.train.channels, 10) : 0;
    if (!count) {
      document.getElementById('qv-servos-chart').parentElement.hidden = true;
      document.getElementById('qv-no-servos').hidden = false;
      return;
    }
    const datasets = [];
    for (let k = 1; k <= count; ++k) {
      const range = summary.servos.find((s) => s.channel === k);
      const colour = palette[(k - 1) % palette.length];
      datasets.push({
        label: 'ch' + k, borderColor: colour, backgroundColor: colour, qvColumn: 'ch' + k,
        qvFull: { x: times, y: series('ch' + k) }, qvRange: range || null, data: [],
      });
    }
    servoChart = lineChart(document.getElementById('qv-servos-chart'), datasets, {
      y: { title: { display: true, text: 'offset (µs)' } },
    }, [rangeLines]);
  }

  // Each pass's speed over its closest moment.
  const passLabels = {
    id: 'qvPasses',
    afterDatasetsDraw(chart) {
      const area = chart.chartArea, ctx = chart.ctx, x = chart.scales.x;
      ctx.save();
      ctx.font = '12px system-ui, sans-serif';
      ctx.textAlign = 'center';
      summary.tone.passes.forEach((p, i) => {
        const t = p.heard_at_s;
        if (t < view.lo || t > view.hi) return;
        const px = x.getPixelForValue(t);
        ctx.fillStyle = p.poor ? '#8a4b00' : '#111';
        ctx.fillText('pass ' + (i + 1) + ': ' + p.speed_ms.value.toFixed(1) + ' m/s' + (p.poor ? ' (poor fit)' : ''),
          px, area.top + 14);
      });
      ctx.restore();
    },
  };

  function passTable() {
    const passes = summary.tone.passes;
    if (!passes.length) return;
    const table = el('table', {});
    table.append(el('tr', {}, ...['pass', 'heard closest at', 'speed', '', 'note at rest', 'closest distance', 'fit']
      .map((h) => el('th', {}, h))));
    passes.forEach((p, i) => {
      const pm = (e, digits) => e.value.toFixed(digits) + ' ± ' + e.sigma.toFixed(digits);
      table.append(el('tr', {}, el('td', {}, i + 1), el('td', {}, timeText(p.heard_at_s)),
        el('td', {}, pm(p.speed_ms, 1) + ' m/s'), el('td', {}, (p.speed_ms.value * 3.6).toFixed(0) + ' km/h'),
        el('td', {}, pm(p.f0_hz, 2) + ' Hz' + (p.harmonic > 1 ? ' (harmonic ' + p.harmonic + ' followed)' : '')),
        el('td', {}, pm(p.distance_m, 1) + ' m'), el('td', {}, p.poor ? 'poor: ' + p.poor_reason : 'good')));
    });
    document.getElementById('qv-tone-hint').after(table);
  }

  function toneCharts() {
    if (!summary.tone) return;
    const t = summary.tone;
    document.getElementById('qv-tone-section').hidden = false;
    document.getElementById('qv-tone-hint').textContent = (t.readout
      ? 'The Doppler readout frame by frame, as quorvane doppler --ref-bin ' + t.ref_bin + ' --fft-exp ' + t.fft_exp +
        ' draws it: the strongest bin near the reference, and the speed it gives. '
      : '') + (t.passes.length
      ? 'Each fly-by pass as quorvane flyby finds it: the note\'s track (dots) and the fitted curve (dashed), in the same bins.'
      : 'No fly-by pass: the note does not fall in pitch as a source flies past.');
    passTable();
    if (!t.readout && !t.passes.length) return;
    const datasets = [];
    if (t.readout) {
      datasets.push(
        { label: 'peak bin', borderColor: '#1f77b4', backgroundColor: '#1f77b4', yAxisID: 'y', qvColumn: 'peak_bin',
          qvFull: { x: times, y: series('peak_bin') }, data: [] },
        { label: 'speed (m/s)', borderColor: '#ff7f0e', backgroundColor: '#ff7f0e', yAxisID: 'speed', qvColumn: 'speed',
          qvFull: { x: times, y: series('speed') }, data: [] });
    }
    t.passes.forEach((p, i) => {
      const kept = p.points.filter((q) => q[2]);
      datasets.push({
        label: 'pass ' + (i + 1) + ' track', borderColor: '#2ca02c', backgroundColor: '#2ca02c', yAxisID: 'y',
        showLine: false, pointRadius: 1.5,
        qvFull: { x: Float64Array.from(kept, (q) => q[0]), y: Float64Array.from(kept, (q) => q[1]) }, data: [] });
      datasets.push({
        label: 'pass ' + (i + 1) + ' fit', borderColor: '#d62728', backgroundColor: '#d62728', yAxisID: 'y',
        borderDash: [6, 3], borderWidth: 1.5,
        qvFull: { x: Float64Array.from(p.curve, (q) => q[0]), y: Float64Array.from(p.curve, (q) => q[1]) }, data: [] });
    });
    const scales = { y: { position: 'left', title: { display: true, text: 'bin' } } };
    if (t.readout) {
      scales.speed = { position: 'right', title: { display: true, text: 'speed (m/s)' },
        grid: { drawOnChartArea: false } };
    }
    toneChart = lineChart(document.getElementById('qv-tone-chart'), datasets, scales, [passLabels]);
  }

  // ---- thumbnails, gauge file, CSV ----
  function thumbnails() {
    const strip = document.getElementById('qv-thumbs');
    if (!summary.thumbnails.length) {
      document.getElementById('qv-thumbs-hint').textContent = 'No frame could be shown.';
      return;
    }
    if (summary.thumbnails_note) document.getElementById('qv-thumbs-hint').textContent += ' ' + summary.thumbnails_note;
    for (const t of summary.thumbnails) {
      const link = el('a', { href: '#t=' + t.time.toFixed(3), title: 'frame ' + t.frame },
        el('img', { src: 'data:image/jpeg;base64,' + t.jpeg, alt: 'frame ' + t.frame }),
        'frame ' + t.frame + ' · ' + timeText(t.time));
      link.addEventListener('click', (e) => {
        e.preventDefault();
        for (const a of strip.children) a.classList.remove('current');
        link.classList.add('current');
        showMoment(t.time);
        document.getElementById('qv-servos-section').scrollIntoView({ behavior: 'smooth', block: 'start' });
      });
      strip.append(link);
    }
  }

  function showMoment(t) {
    marker = t;
    const span = Math.max(20 * framePeriod, (full.hi - full.lo) / 20);
    setView(t - span / 2, t + span / 2);
  }

  function configBlock() {
    const pre = document.getElementById('qv-config');
    const state = document.getElementById('qv-copy-state');
    const button = document.getElementById('qv-copy-config');
    if (summary.config === null) {
      pre.textContent = '(no servo ranges were measured, so there is no gauge file to start from)';
      button.disabled = true;
      return;
    }
    pre.textContent = summary.config;
    button.addEventListener('click', () => {
      const done = () => { state.textContent = ' copied'; };
      const fallback = () => {
        const range = document.createRange();
        range.selectNodeContents(pre);
        const sel = window.getSelection();
        sel.removeAllRanges();
        sel.addRange(range);
        state.textContent = document.execCommand('copy') ? ' copied' : ' selected: copy it with Ctrl+C';
      };
      if (navigator.clipboard && window.isSecureContext) navigator.clipboard.writeText(summary.config).then(done, fallback);
      else fallback();
    });
  }

  function csvLink() {
    const link = document.getElementById('qv-csv-download');
    const blob = new Blob([csvText], { type: 'text/csv' });
    link.href = URL.createObjectURL(blob);
    link.download = summary.csv_name;
    document.getElementById('qv-csv-size').textContent = table.rows.length + ' rows, ' +
      (blob.size / 1024).toFixed(0) + ' KiB';
  }

  document.title = 'Flight report: ' + summary.input;
  document.getElementById('qv-input').textContent = summary.input;
  document.getElementById('qv-footer').textContent = 'Written by quorvane ' + summary.version + '.';
  summaryBody();
  servoCharts();
  toneCharts();
  thumbnails();
  configBlock();
  csvLink();
  setView(full.lo, full.hi);
  const hash = /^#t=([0-9.]+)$/.exec(location.hash);
  if (hash) showMoment(Number(hash[1]));

  // For whoever drives the page (a test): the charts and their full series.
  window.qvReport = { charts: { servos: servoChart, tone: toneChart }, view, full, setView, thin };
  document.body.dataset.ready = '1';
})();
