import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent
import Rovudova.Screens.Vault

// The rotation checklist over its model, with the rotate sheet (520 × 600) for the key whose
// "Rotate" was pressed. A saved rotation reaches the list through the vault store.
RotateChecklistContent {
    id: sheet

    RotateSheetHost {
        id: rotateHost
        objectName: "checklist.rotateSheet"
        width: 520
        height: 600
        secretId: sheet.model ? sheet.model.rotating : ""
        // However the rotate sheet goes (saved, closed, Escape).
        onClosed: {
            if (sheet.model)
                sheet.model.rotateDone()
        }
    }

    Connections {
        target: sheet.model
        function onRotatingChanged() {
            rotateHost.presented = sheet.model.rotating !== ""
        }
    }
}
