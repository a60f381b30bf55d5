// Alt+letter for the standard buttons of a question box: the platform's
// texts for Save, Discard and Cancel carry no mnemonic of their own.
#pragma once

class QMessageBox;

// Gives each standard button of `box` that has none a mnemonic.
void GiveButtonsMnemonics(QMessageBox& box);
