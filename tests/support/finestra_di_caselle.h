#pragma once
// A window of nothing but boxes, made and shown by each test: the boxes go
// one under another, each named as the test asks.
#include <QSize>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace veltest {

class FinestraDiCaselle : public QWidget {
public:
    FinestraDiCaselle()
    {
        setObjectName("FPROVA");
        new QVBoxLayout(this);
    }
    template <typename T>
    T *aggiungi(const char *nome)
    {
        auto *w = new T(this);
        w->setObjectName(nome);
        layout()->addWidget(w);
        return w;
    }
    // Shown and active, at `dimensione` when one is given.
    void mostra(QSize dimensione = {})
    {
        if (dimensione.isValid())
            resize(dimensione);
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }
};

} // namespace veltest
