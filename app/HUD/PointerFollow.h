#pragma once

class QWidget;

namespace pelk {

// Gives the row under a resting pointer its hover once the rows of a list
// were taken, given or filled anew: one query of the pointer for the list,
// once its new layout is in place. (Qt asks the X server where the pointer
// is for every widget it shows or hides under it; views kept and moved get
// no enter or leave until the pointer moves.) A row is the outermost
// `HoverRow` between the widget under the pointer and the list.
class PointerFollow {
public:
    explicit PointerFollow(QWidget& list) : m_list(list) { }
    void request();

private:
    static void follow(QWidget& list);

    QWidget& m_list;
    bool m_pending = false;
};

} // namespace pelk
