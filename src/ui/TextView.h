// Maps a QPlainTextEdit onto the text model: the model keeps CR LF as two
// characters, the editor keeps one block separator per line end.
#pragma once
#include <QPlainTextEdit>
#include <string>

namespace miqor {

std::u16string modelText(const QPlainTextEdit* e);
void setModelText(QPlainTextEdit* e, const std::u16string& t);
// Caret position in model characters and back.
int32_t modelCaret(const QPlainTextEdit* e);
void setModelCaret(QPlainTextEdit* e, int32_t modelPos);
int32_t toModelPos(const QPlainTextEdit* e, int qtPos);
int toQtPos(const QPlainTextEdit* e, int32_t modelPos);

}  // namespace miqor
