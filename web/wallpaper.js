// The page as a desktop's wallpaper: the two hosts' documented interfaces,
// in the wallpaper's page only (it comes before the page's own script).
// Lively calls livelyPropertyListener(name, value) with each setting of
// LivelyProperties.json and livelyWallpaperPlaybackChanged(json) with its
// pause; Wallpaper Engine calls window.wallpaperPropertyListener's
// applyUserProperties, applyGeneralProperties (its frame-rate limit),
// setPaused and, for the folder of pictures, userDirectoryFilesAddedOrChanged
// and userDirectoryFilesRemoved. Either may call before the program runs:
// what it says is kept and handed over once the program has started, and on
// every call after that at once. The page (index.html) attaches its Module.
(function () {
  'use strict';

  // The settings as the program starts with them: the speed and size
  // factors are counted in presses of their keys from 1.00.
  var Defaults = {
    picturetime: 30, stars: true, smoothing: true, framerate: false,
    mainspeed: 0, rotatespeed: 0, objectsize: 0,
  };
  var Flags = { stars: true, smoothing: true, framerate: true };
  var PicturesProperty = 'pictures'; // Wallpaper Engine's folder of pictures
  // Kept for the page's own reload (smoothing is fixed when WebGL starts).
  var StateKey = 'ondrel-wallpaper';

  // The host's settings, its frame-rate limit and the folder's pictures, kept
  // over a reload; its pause only over the page's own reload (a host that
  // loads the page again counts it as playing).
  var state = { settings: {}, frameLimit: 0, pictures: [] };
  var paused = false;
  var module = null; // the page's Module, once attached
  var started = false; // the program runs: calls reach it at once

  try {
    var kept = JSON.parse(sessionStorage.getItem(StateKey) || 'null');
    if (kept && typeof kept.settings === 'object' && Array.isArray(kept.pictures)) state = kept;
  } catch (e) {
    // No storage for a page from the disk here: the settings come again from the host.
  }
  if (state.pausedAtReload) paused = true;
  delete state.pausedAtReload;
  // Without storage the address still says how the page was loaded again.
  if (!('smoothing' in state.settings) && new URLSearchParams(location.search).get('smoothing') === '0')
    state.settings.smoothing = false;
  function keep() {
    try {
      sessionStorage.setItem(StateKey, JSON.stringify(state));
    } catch (e) {}
  }

  function setting(name) {
    return name in state.settings ? state.settings[name] : Defaults[name];
  }

  // A host's value as the setting's kind, or undefined when it is not one.
  function valueOf(name, value) {
    if (Flags[name]) {
      if (value === true || value === 'true') return true;
      if (value === false || value === 'false') return false;
      return undefined;
    }
    var number = Number(value);
    if (typeof value === 'boolean' || value === '' || value === null || !isFinite(number)) return undefined;
    return name === 'picturetime' ? number : Math.round(number);
  }

  // The page as the host shows it: smoothing asks WebGL for its antialiasing
  // once, so a change once it runs loads the page again, its settings kept.
  function reloadForSmoothing() {
    state.pausedAtReload = paused;
    keep();
    var address = new URL(location.href);
    if (setting('smoothing')) address.searchParams.delete('smoothing');
    else address.searchParams.set('smoothing', '0');
    location.replace(address.href);
  }

  function pictures() {
    return window.ondrelPictures || null;
  }

  function hand(name) {
    var value = setting(name);
    switch (name) {
    case 'picturetime':
      module._ondrel_host_picture_time(value);
      if (pictures() && pictures().setPictureTime) pictures().setPictureTime(value);
      break;
    case 'stars': module._ondrel_host_stars(value ? 1 : 0); break;
    case 'framerate': module._ondrel_host_frame_rate(value ? 1 : 0); break;
    case 'mainspeed': module._ondrel_host_main_speed(value); break;
    case 'rotatespeed': module._ondrel_host_rotate_speed(value); break;
    case 'objectsize': module._ondrel_host_object_size(value); break;
    }
  }

  function set(name, raw) {
    if (!(name in Defaults)) return;
    var value = valueOf(name, raw);
    if (value === undefined) return;
    var before = setting(name);
    state.settings[name] = value;
    keep();
    if (name === 'smoothing') {
      if (module) module.noSmoothing = !value;
      if (started && value !== before) reloadForSmoothing();
      return;
    }
    if (started) hand(name);
  }

  function pause(now) {
    paused = !!now;
    if (started) module._ondrel_web_pause(paused ? 1 : 0);
  }

  function limitFrames(framesPerSecond) {
    var number = Number(framesPerSecond);
    state.frameLimit = isFinite(number) && number > 0 ? number : 0;
    keep();
    if (started) module._ondrel_web_frame_limit(state.frameLimit);
  }

  // A file the host names by its path, as the URL its documentation builds
  // (file:/// and the path); what a URL would read otherwise is escaped.
  function fileAddress(path) {
    var slashed = String(path).replace(/\\/g, '/').replace(/^\/+/, '');
    return 'file:///' + encodeURI(slashed).replace(/#/g, '%23').replace(/\?/g, '%3F');
  }
  function itemsOf(paths) {
    return paths.map(function (path) { return { name: path, url: fileAddress(path) }; });
  }

  // The folder's pictures as the host lists them: its first listing of a
  // load is the whole folder, which replaces the page's list (that list
  // outlives the page, and a picture may have left the folder meanwhile);
  // after it each added or changed one (a changed one is read again) and each
  // removed one.
  var listed = false;
  function showFolder() {
    pictures().clear();
    if (state.pictures.length) pictures().add(itemsOf(state.pictures));
  }
  function picturesAdded(paths) {
    var first = !listed;
    listed = true;
    var changed = first ? [] : paths.filter(function (path) { return state.pictures.indexOf(path) >= 0; });
    state.pictures = (first ? [] : state.pictures.filter(function (path) { return changed.indexOf(path) < 0; }))
      .concat(paths);
    keep();
    if (!started || !pictures()) return;
    if (first) return showFolder();
    if (changed.length) pictures().remove(changed);
    pictures().add(itemsOf(paths));
  }
  function picturesRemoved(paths) {
    listed = true;
    state.pictures = state.pictures.filter(function (path) { return paths.indexOf(path) < 0; });
    keep();
    if (started && pictures()) pictures().remove(paths);
  }
  function pathsOf(files) {
    return Array.isArray(files) ? files.filter(function (file) { return typeof file === 'string'; }) : [];
  }

  // ---- Lively
  window.livelyPropertyListener = function (name, value) {
    set(String(name).toLowerCase(), value);
  };
  window.livelyWallpaperPlaybackChanged = function (data) {
    try {
      var playback = typeof data === 'string' ? JSON.parse(data) : data;
      if (playback && typeof playback.IsPaused === 'boolean') pause(playback.IsPaused);
    } catch (e) {
      // Not a message of this kind.
    }
  };

  // ---- Wallpaper Engine
  window.wallpaperPropertyListener = {
    applyUserProperties: function (properties) {
      Object.keys(properties || {}).forEach(function (name) {
        var property = properties[name];
        if (property && 'value' in property) set(name, property.value);
      });
    },
    applyGeneralProperties: function (properties) {
      if (properties && 'fps' in properties) limitFrames(properties.fps);
    },
    setPaused: function (isPaused) {
      pause(isPaused === true);
    },
    userDirectoryFilesAddedOrChanged: function (propertyName, changedFiles) {
      if (propertyName === PicturesProperty) picturesAdded(pathsOf(changedFiles));
    },
    userDirectoryFilesRemoved: function (propertyName, removedFiles) {
      if (propertyName === PicturesProperty) picturesRemoved(pathsOf(removedFiles));
    },
  };

  // A wallpaper shows nothing of the page's own: no controls, no lines, and
  // the desktop's pointer as it is (the program hides it over a window).
  var look = document.createElement('style');
  look.textContent = '#controls, #lines, #pictures-panel { display: none !important; } ' +
    '#canvas { cursor: inherit !important; }';
  document.head.appendChild(look);

  window.ondrelWallpaper = {
    // The page's Module, before the program starts: what the host has said
    // so far is handed over once it runs.
    attach: function (page) {
      module = page;
      module.noSmoothing = !setting('smoothing');
      module.postRun = (module.postRun || []).concat(function () {
        started = true;
        Object.keys(Defaults).forEach(function (name) {
          if (name !== 'smoothing' && name in state.settings) hand(name);
        });
        if (state.frameLimit) module._ondrel_web_frame_limit(state.frameLimit);
        if (paused) module._ondrel_web_pause(1);
        if ((listed || state.pictures.length) && pictures()) showFolder();
      });
    },
  };
})();
