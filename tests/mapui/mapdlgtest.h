// Helpers of the map dialog tests: answering RunModal from the test,
// clicking a named button the way a user does and seeing how the dialog
// closed, and clearing settings sections.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <initializer_list>

#include "core/kvxstore.h"
#include "platform/dialogs.h"

namespace mapdlg {

// While it lives, every RunModal hands its dialog to Answer instead of exec().
class TModalAnswer {
public:
    explicit TModalAnswer(std::function<int(QDialog&)> Answer)
        : previous_(SetModalRunner([this, Answer](QDialog& d) {
              ++runs_;
              return Answer(d);
          }))
    {
    }
    ~TModalAnswer() { SetModalRunner(previous_); }
    TModalAnswer(const TModalAnswer&) = delete;
    TModalAnswer& operator=(const TModalAnswer&) = delete;
    int Runs() const { return runs_; }

private:
    TModalRunner previous_;
    int runs_ = 0;
};

// The result the dialog closed with after a mouse click on the button, or
// kStillOpen when the click did not close it. A disabled button takes no click.
constexpr int kStillOpen = -1;
inline int Click(QDialog& Dialog, QAbstractButton* Button)
{
    Dialog.setResult(kStillOpen);
    QTest::mouseClick(Button, Qt::LeftButton);
    return Dialog.result();
}

inline void EraseSections(std::initializer_list<const char*> Sections)
{
    TDataStore store;
    for (const char* s : Sections)
        store.EraseSection(s);
}

} // namespace mapdlg
