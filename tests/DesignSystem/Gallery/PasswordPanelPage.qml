import QtQuick
import Rovudova.Screens.Vault

// The generator panel at each strength level: a weak, a fair and a good password handed in,
// and one it made itself (strong, with the default settings).
PageFrame {
    title: "Password generator"

    Grid {
        columns: 2
        spacing: 20

        PasswordGeneratorPanel {
            value: "matkhau123"
        }

        PasswordGeneratorPanel {
            value: "bautroi92k"
        }

        PasswordGeneratorPanel {
            value: "GioBien7x!q"
        }

        PasswordGeneratorPanel {}
    }
}
