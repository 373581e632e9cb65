// The popup: a switch per feature, drawn from the settings in force and
// following them while it is open, and a line when the native host is
// missing or failing or the browser does not allow a feature.
"use strict";

(() => {
  const { api } = FloatmerePlatform;
  const switches = [...document.querySelectorAll('input[role="switch"]')];

  function show(state) {
    for (const input of switches) {
      input.checked = state.settings[input.name];
      input.disabled = false;
    }
    document.getElementById("host-status").hidden = state.hostReachable;
    const error = document.getElementById("host-error");
    error.hidden = !state.hostError;
    error.textContent = state.hostError
      ? `Floatmere Extension could not read or save the settings (${state.hostError}), so these switches show ` +
        "what it last saved. Changes you make are kept here and saved when it can again."
      : "";
  }

  document.getElementById("shortcut").textContent = FloatmerePlatform.shortcutLabel();
  const canOpen = FloatmerePlatform.canOpenPictureInPicture();
  document.getElementById("unsupported").hidden = canOpen;
  document.getElementById("tab-switch-unsupported").hidden = !canOpen || FloatmerePlatform.canOpenOnTabSwitch();

  for (const input of switches) {
    input.disabled = true;
    input.addEventListener("change", () => {
      api.runtime.sendMessage({ kind: "set", name: input.name, value: input.checked }).then(show);
    });
  }
  api.runtime.sendMessage({ kind: "settings" }).then(show);
  // A change made in another window's popup, or the host's answer to a page.
  api.storage.onChanged.addListener((changes, area) => {
    if (area === "local" && changes.state?.newValue) show(changes.state.newValue);
  });
})();
