import QtQuick
import QtQuick.Templates as T

// Binds Return (the default action) or Escape (the cancel action) to a button, the way every
// sheet answers the keyboard:
//   CYKeyboardShortcut { button: confirmButton; action: CYKeyboardShortcut.DefaultAction }
// The key clicks the button while it is shown, enabled and not busy. Only the shortcuts inside the
// topmost modal popup answer (a sheet over a screen, a popover over a sheet), so a key acts on
// the sheet in front only. Inside a CYSheetHost keys act only while it is presented (not while
// it fades out), and Escape not at all when it is not dismissable.
Shortcut {
    id: shortcut

    enum Action {
        DefaultAction,
        CancelAction
    }

    property T.AbstractButton button
    property int action: CYKeyboardShortcut.DefaultAction

    // Whether the sheet host around the button, if any, lets this key act now.
    function hostAllows(): bool {
        for (let item = shortcut.button; item; item = item.parent) {
            if (item.objectName === "cySheetContent") {
                return item["presented"]
                    && (shortcut.action !== CYKeyboardShortcut.CancelAction || item["dismissable"])
            }
        }
        return true
    }

    sequences: action === CYKeyboardShortcut.CancelAction ? ["Escape"] : ["Return", "Enter"]
    // A busy pill refuses its key too; a button without `busy` never is.
    function busy(target): bool {
        return target !== null && target["busy"] === true
    }

    enabled: button !== null && button.visible && button.enabled && !shortcut.busy(button)
    onActivated: {
        if (hostAllows())
            button.clicked()
    }
}
