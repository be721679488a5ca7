#pragma once

// The few system symbols the shelves use (the completed checkmark, the chevron of the
// completers and the account menu's person placeholder), drawn in C++ so that they look the
// same in the software renderer of offscreen screenshots as on screen.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class ShelfSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Symbol symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    enum class Symbol { CheckmarkCircle, ChevronRight, PersonCircle };
    Q_ENUM(Symbol)

    explicit ShelfSymbol(QQuickItem* parent = nullptr);

    Symbol symbol() const { return symbol_; }
    void setSymbol(Symbol symbol);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void symbolChanged();
    void colorChanged();

private:
    Symbol symbol_ = Symbol::ChevronRight;
    QColor color_ = Qt::white;
};
