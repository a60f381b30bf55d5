/*
 * Sets a text with an ampersand on those of three standard buttons that the box holds.
 */
#include "look/button_mnemonics.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

struct ButtonText {
    QMessageBox::StandardButton button;
    QString text;
};

const ButtonText kButtonTexts[] = {
    {QMessageBox::Save, u"&Save"_s},
    {QMessageBox::Discard, u"&Discard"_s},
    {QMessageBox::Cancel, u"&Cancel"_s},
};

}  // namespace

void GiveButtonsMnemonics(QMessageBox& box) {
    for (const ButtonText& wanted : kButtonTexts) {
        QAbstractButton* button = box.button(wanted.button);
        // A button the box lacks comes back null; a text that already has an ampersand is kept.
        if (button != nullptr && !button->text().contains(u'&')) {
            button->setText(wanted.text);
        }
    }
}
