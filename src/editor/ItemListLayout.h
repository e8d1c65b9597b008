#pragma once

#include <QLayout>
#include <QList>

namespace orvanthelix {

// A layout that owns its items in the order they were added; subclasses place them.
class ItemListLayout : public QLayout {
    Q_OBJECT

public:
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    // Null outside the list.
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    explicit ItemListLayout(QWidget* parent = nullptr);

    const QList<QLayoutItem*>& items() const { return m_items; }

private:
    QList<QLayoutItem*> m_items;
};

} // namespace orvanthelix
