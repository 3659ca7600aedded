#pragma once
// A Qwt plot of the Moodra plots' size (664 x 95, no axes, y from -0.2 to
// 1.2) in a top-level window, and the pixel checks the chart tests share.

#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <memory>

namespace ZuvTest {

class ShownPlot {
public:
    static constexpr int WIDTH = 664;
    static constexpr int HEIGHT = 95;

    explicit ShownPlot(const QColor& background = QColor(243, 243, 243))
        : m_window(std::make_unique<QWidget>()) {
        m_window->resize(WIDTH + 20, HEIGHT + 20);
        plot = new QwtPlot(m_window.get());
        plot->setGeometry(10, 10, WIDTH, HEIGHT);
        plot->setCanvasBackground(background);
        plot->setAxisScale(QwtPlot::yLeft, -0.2, 1.2);
        plot->enableAxis(QwtPlot::yLeft, false);
        plot->enableAxis(QwtPlot::xBottom, false);
    }

    QwtPlotCanvas* canvas() const { return qobject_cast<QwtPlotCanvas*>(plot->canvas()); }

    // Shows the window and lets the canvas paint, so that its backing store
    // holds a picture.
    bool show() {
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get(), 20000))
            return false;
        return waitForPaint();
    }
    void hide() { m_window->hide(); }

    bool waitForPaint() {
        return QTest::qWaitFor(
            [this] {
                const QPixmap* store = canvas()->backingStore();
                return store && !store->isNull();
            },
            20000);
    }

    // What the canvas shows (it paints from its backing store).
    QImage canvasImage() const { return canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QWidget* window() const { return m_window.get(); }

    QwtPlot* plot = nullptr; // child of the window

private:
    std::unique_ptr<QWidget> m_window;
};

// Pixels of `image` in `colour`, within the columns [left, right).
inline int countPixels(const QImage& image, const QColor& colour, int left = 0, int right = -1) {
    if (right < 0)
        right = image.width();
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (image.pixel(x, y) == wanted)
                ++count;
    return count;
}

// The right-most column that holds `colour`, or -1.
inline int rightmostColumn(const QImage& image, const QColor& colour) {
    const QRgb wanted = colour.rgb();
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == wanted)
                return x;
    return -1;
}

// The left-most column that holds `colour`, or -1.
inline int leftmostColumn(const QImage& image, const QColor& colour) {
    const QRgb wanted = colour.rgb();
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == wanted)
                return x;
    return -1;
}

} // namespace ZuvTest
