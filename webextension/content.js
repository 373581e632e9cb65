// In every frame: the PiP button, the shortcut and Picture in Picture on tab
// switch, each following its switch in the settings in force.
"use strict";

(() => {
  const { api } = FloatmerePlatform;
  // Where the engine keeps Picture in Picture to its own controls there is
  // nothing for the extension to do in a page.
  if (!FloatmerePlatform.canOpenPictureInPicture()) return;

  let settings = { ...FloatmereSettings.defaults };
  FloatmereVideoUse.start();
  const refreshButton = FloatmerePipButton.start(() => settings.pipButton);
  FloatmerePipShortcut.start(() => settings.pipShortcut);
  const updateTabSwitch = FloatmereTabSwitch.start(() => settings.pipOnTabSwitch);
  // After the features, which listen on every shadow root it finds.
  FloatmereComposedTree.start();

  let answered = false;

  function apply(state) {
    if (!state?.settings) return;
    settings = state.settings;
    updateTabSwitch();
    refreshButton();
  }

  // The last settings published serve until the host's answer arrives, so
  // that a feature the user turned off does not flash on while it is asked.
  api.storage.local.get("state").then(({ state }) => answered || apply(state), () => {});
  api.runtime.sendMessage({ kind: "settings" }).then((state) => {
    answered = true;
    apply(state);
  }, () => {});
  api.storage.onChanged.addListener((changes, area) => {
    if (area === "local" && changes.state) apply(changes.state.newValue);
  });
})();
