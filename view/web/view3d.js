// The 3-D view of a pellatro-view puzzle page. The page holds its solution
// as JSON (#view3d-data): the box's outline and every copy as flat faces in
// the box's cells, and the frames of the build and the disassembly as what
// changes from one frame to the next. This script, written once beside the
// pages after three.js and its orbit controls, builds the model, lets the
// mouse turn and zoom it, and plays the frames on the slider.
(function () {
  'use strict';

  var FRAME_SECONDS = 0.8; // one step of the slider while playing

  function start() {
    var section = document.getElementById('view3d');
    var source = document.getElementById('view3d-data');
    if (!section || !source) return;
    section.hidden = false;
    var data = JSON.parse(source.textContent);
    var stage = document.getElementById('view3d-stage');
    var slider = document.getElementById('view3d-step');
    var caption = document.getElementById('view3d-caption');
    var play = document.getElementById('view3d-play');
    var view = { ready: false, renders: 0, step: Number(slider.value) };
    window.pellatroView3d = view;

    if (typeof THREE === 'undefined' || !THREE.OrbitControls) {
      return fail(stage, 'The 3-D view needs its script, ' + 'pellatro-view3d.js, beside this page.');
    }
    var renderer;
    try {
      renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    } catch (e) {
      return fail(stage, 'This browser cannot draw in 3-D (WebGL is off or missing); the drawings below show it all.');
    }
    renderer.setPixelRatio(window.devicePixelRatio || 1);
    renderer.setClearColor(0xffffff, 1);
    stage.appendChild(renderer.domElement);

    var scene = new THREE.Scene();
    // The record's z is up: the model turned so that three.js's y is z.
    var model = new THREE.Group();
    model.rotation.x = -Math.PI / 2;
    scene.add(model);
    scene.add(new THREE.AmbientLight(0xffffff, 0.55));
    var sun = new THREE.DirectionalLight(0xffffff, 0.55);
    sun.position.set(0.6, 1.0, 0.8);
    scene.add(sun);
    var fill = new THREE.DirectionalLight(0xffffff, 0.25);
    fill.position.set(-0.8, -0.4, -0.6);
    scene.add(fill);

    var size = data.size;
    // Lines where faces meet at an angle: balls, made of many small flat
    // faces, show only their outline's sharp turns.
    var edgeAngle = data.grid === 'spheres' ? 45 : 1;
    var middle = new THREE.Vector3(size[0] / 2, size[1] / 2, size[2] / 2);
    // The box's outline, drawn where the faces of its cells meet at an edge.
    var boxLines = new THREE.LineSegments(
      new THREE.EdgesGeometry(facesGeometry(data.box), edgeAngle),
      new THREE.LineBasicMaterial({ color: 0x7a808c })
    );
    model.add(boxLines);

    var copies = data.copies.map(function (copy) {
      var geometry = facesGeometry(copy.faces);
      geometry.computeBoundingBox();
      var group = new THREE.Group();
      group.add(new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({
        color: new THREE.Color(copy.colour), side: THREE.DoubleSide,
        polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1
      })));
      group.add(new THREE.LineSegments(new THREE.EdgesGeometry(geometry, edgeAngle),
        new THREE.LineBasicMaterial({ color: 0x1d2230 })));
      var label = labelSprite(copy.label, copy.colour);
      label.position.set(copy.centre[0], copy.centre[1], copy.centre[2]);
      group.add(label);
      model.add(group);
      return { group: group, wanted: true, bounds: geometry.boundingBox, label: label };
    });

    // Every frame's places, from the changes the page lists.
    var places = [];
    var current = data.copies.map(function () { return { shown: false, at: [0, 0, 0], from: [0, 0, 0] }; });
    data.frames.forEach(function (frame) {
      current = current.map(function (p) { return { shown: p.shown, at: p.at, from: p.at }; });
      frame.changes.forEach(function (c) {
        current[c[0]] = { shown: c[1] === 1, at: [c[2], c[3], c[4]], from: [c[5], c[6], c[7]] };
      });
      places.push(current);
    });

    var FOV = 35;
    var camera = new THREE.PerspectiveCamera(FOV, 1, 0.1, 5000);
    var reach = Math.sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
    var target = new THREE.Vector3(middle.x, middle.z, -middle.y);
    // The distance that shows the box and every copy shown at step t whole,
    // seen from the box's middle.
    function fitDistance(t) {
      var radius = reach / 2;
      var k = Math.max(0, Math.min(places.length - 1, Math.round(t)));
      copies.forEach(function (copy, i) {
        var p = places[k][i];
        if (!p.shown) return;
        [copy.bounds.min, copy.bounds.max].forEach(function (a) {
          [copy.bounds.min, copy.bounds.max].forEach(function (b) {
            [copy.bounds.min, copy.bounds.max].forEach(function (c) {
              var d = new THREE.Vector3(a.x + p.at[0], b.y + p.at[1], c.z + p.at[2]).sub(middle).length();
              radius = Math.max(radius, d);
            });
          });
        });
      });
      return radius / Math.sin(FOV / 2 * Math.PI / 180) * 1.1;
    }
    var fitted = fitDistance(Number(slider.value));
    // From the front right above, as the drawings look at the box.
    camera.position.set(1, 0.9, 1).setLength(fitted).add(target);
    var controls = new THREE.OrbitControls(camera, renderer.domElement);
    controls.target.copy(target);
    controls.enableDamping = false;
    // The arrow keys step the slider, not the model.
    controls.enableKeys = false;
    controls.minDistance = reach * 0.3;
    controls.maxDistance = reach * 40;
    controls.update();
    // Keeps the part of the frame the reader zoomed to while the steps
    // move the pieces further out or back.
    function refit(t) {
      var ratio = camera.position.distanceTo(controls.target) / fitted;
      fitted = fitDistance(t);
      camera.position.sub(controls.target).setLength(fitted * ratio).add(controls.target);
      controls.update();
    }
    controls.addEventListener('change', render);

    function resize() {
      var width = stage.clientWidth || 300;
      var height = stage.clientHeight || 300;
      renderer.setSize(width, height, false);
      camera.aspect = width / height;
      camera.updateProjectionMatrix();
      render();
    }

    function render() {
      renderer.render(scene, camera);
      view.renders += 1;
      view.camera = camera.position.toArray();
    }

    // Places the copies at step `t`, a fraction between two frames moving
    // every copy on a straight line from the one to the other.
    function show(t) {
      var last = places.length - 1;
      t = Math.max(0, Math.min(last, t));
      var k = Math.ceil(t);
      var part = k === 0 ? 1 : 1 - (k - t);
      var before = places[Math.max(0, k - 1)];
      var after = places[k];
      copies.forEach(function (copy, i) {
        var a = before[i];
        var b = after[i];
        var from = a.shown ? a.at : b.from;
        var shown = b.shown || (a.shown && part < 1);
        if (k === 0) from = b.at;
        var to = b.shown ? b.at : a.at;
        copy.group.visible = shown && copy.wanted;
        copy.group.position.set(
          from[0] + (to[0] - from[0]) * part,
          from[1] + (to[1] - from[1]) * part,
          from[2] + (to[2] - from[2]) * part
        );
      });
      var frame = data.frames[Math.round(t)];
      caption.textContent = frame ? frame.caption : '';
      view.step = t;
      render();
    }

    slider.addEventListener('input', function () {
      stop();
      refit(Number(slider.value));
      show(Number(slider.value));
    });

    var playing = null;
    function stop() {
      if (playing !== null) cancelAnimationFrame(playing);
      playing = null;
      play.textContent = 'Play';
      view.playing = false;
    }
    play.addEventListener('click', function () {
      if (playing !== null) return stop();
      var last = places.length - 1;
      var t = Number(slider.value) >= last ? 0 : Number(slider.value);
      var then = null;
      play.textContent = 'Pause';
      view.playing = true;
      function tick(now) {
        if (then !== null) t += (now - then) / 1000 / FRAME_SECONDS;
        then = now;
        if (t >= last) {
          t = last;
          slider.value = String(last);
          show(t);
          return stop();
        }
        slider.value = String(Math.floor(t));
        refit(t);
        show(t);
        playing = requestAnimationFrame(tick);
      }
      playing = requestAnimationFrame(tick);
    });

    var names = document.getElementById('view3d-names');
    names.addEventListener('change', function () {
      copies.forEach(function (copy) { copy.label.visible = names.checked; });
      render();
    });

    var boxes = document.querySelectorAll('#view3d-pieces input[data-copy]');
    Array.prototype.forEach.call(boxes, function (box) {
      box.addEventListener('change', function () {
        copies[Number(box.dataset.copy)].wanted = box.checked;
        show(view.step);
      });
    });
    Array.prototype.forEach.call(document.querySelectorAll('#view3d-pieces button[data-all]'), function (button) {
      button.addEventListener('click', function () {
        var on = button.dataset.all === '1';
        Array.prototype.forEach.call(boxes, function (box) {
          box.checked = on;
          copies[Number(box.dataset.copy)].wanted = on;
        });
        show(view.step);
      });
    });

    window.addEventListener('resize', resize);
    resize();
    show(Number(slider.value));
    view.ready = true;
  }

  // A flat-shaded mesh of faces listed as a corner count and the corners.
  function facesGeometry(faces) {
    var positions = [];
    for (var i = 0; i < faces.length;) {
      var n = faces[i];
      var corner = function (k) { return faces.slice(i + 1 + 3 * k, i + 4 + 3 * k); };
      for (var k = 1; k + 1 < n; ++k) {
        Array.prototype.push.apply(positions, corner(0));
        Array.prototype.push.apply(positions, corner(k));
        Array.prototype.push.apply(positions, corner(k + 1));
      }
      i += 1 + 3 * n;
    }
    var geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
    geometry.computeVertexNormals();
    return geometry;
  }

  // A copy's name, always facing the viewer, at its middle.
  function labelSprite(text, colour) {
    var canvas = document.createElement('canvas');
    canvas.width = 128;
    canvas.height = 64;
    var g = canvas.getContext('2d');
    g.font = 'bold 40px sans-serif';
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.lineWidth = 8;
    g.strokeStyle = 'rgba(255,255,255,0.9)';
    g.strokeText(text, 64, 34);
    g.fillStyle = '#1d2230';
    g.fillText(text, 64, 34);
    var sprite = new THREE.Sprite(new THREE.SpriteMaterial({
      map: new THREE.CanvasTexture(canvas), depthTest: false, transparent: true
    }));
    sprite.scale.set(1.0, 0.5, 1);
    sprite.renderOrder = 1;
    return sprite;
  }

  function fail(stage, words) {
    var note = document.createElement('p');
    note.className = 'view3d-note';
    note.textContent = words;
    stage.appendChild(note);
    window.pellatroView3d = { ready: false, failed: words };
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
