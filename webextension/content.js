// In every frame: the PiP button, the shortcut and Picture in Picture on tab
// switch, each following its switch in the settings in force.
"use strict";

(() => {
  const { api } = FloatmerePlatform;
  // Where the engine keeps Picture in Picture to its own controls there is
  // nothing for the extension to do in a page.
  if (!FloatmerePlatform.canOpenPictureInPicture()) return;

  let settings = { ...FloatmereSettings.defaults };
  const refreshButton = FloatmerePipButton.start(() => settings.pipButton);
  FloatmerePipShortcut.start(() => settings.pipShortcut);
  const updateTabSwitch = FloatmereTabSwitch.start(() => settings.pipOnTabSwitch);

  function apply(state) {
    if (!state?.settings) return;
    settings = state.settings;
    updateTabSwitch();
    refreshButton();
  }

  api.runtime.sendMessage({ kind: "settings" }).then(apply, () => {});
  api.storage.onChanged.addListener((changes, area) => {
    if (area === "local" && changes.state) apply(changes.state.newValue);
  });
})();
