#include "PanelScene.h"

#include <cstring>

PanelScene::PanelScene (const juce::Image& panelImage, const std::array<juce::Image, numTubeFrames>& tubeFrames)
    : panel (panelImage), frames (tubeFrames)
{
}

void PanelScene::draw (juce::Graphics& g, int newWidth, int newHeight, const Tubes& tubes)
{
    if (newWidth <= 0 || newHeight <= 0)
        return;

    // Kept at the display's own resolution, so that a scaled display shows it as sharp as the originals.
    const auto newScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (newWidth != width || newHeight != height || newScale != pixelScale)
    {
        width = newWidth;
        height = newHeight;
        pixelScale = newScale;
        build (tubes);
    }
    else
    {
        for (size_t i = 0; i < tubes.size(); ++i)
            if (tubes[i].frame != framesShown[i])
                showTube (i, tubes[i]);
    }

    // Only the part the clip can reach: the renderer cuts an image to the clip row by row.
    const auto reach = toPixels (g.getClipBounds()).getIntersection (scene.getBounds());

    if (! reach.isEmpty())
        g.drawImageTransformed (scene.getClippedImage (reach),
                                juce::AffineTransform::translation ((float) reach.getX(), (float) reach.getY())
                                    .scaled (1.0f / pixelScale));
}

void PanelScene::build (const Tubes& tubes)
{
    const auto pixels = toPixels ({ width, height });

    // Drawn the way the window itself would draw in one full repaint, whole rows of the panel at a
    // time; then each tube goes in beneath it, the way a change of frame puts it there.
    scene = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (scene);
        drawInWindowCoordinates (g);
        g.drawImage (panel, juce::Rectangle<int> (width, height).toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    for (size_t i = 0; i < tubes.size(); ++i)
    {
        tubeAreas[i] = toPixels (tubes[i].windows.getBounds()).getIntersection (pixels);
        panelOverTubes[i] = copyOf (scene, tubeAreas[i]);
        keptTubes[i].fill ({});
        redrawTube (i, tubes[i]);
        framesShown[i] = tubes[i].frame;
    }
}

void PanelScene::showTube (size_t index, const Tube& tube)
{
    const auto area = tubeAreas[index];
    auto* leaving = keptTube (index, framesShown[index]);
    auto* coming = keptTube (index, tube.frame);

    if (area.isEmpty() || leaving == nullptr || coming == nullptr)
        return;

    // The frame on show is kept as it leaves, so that showing it again is a copy, not a drawing.
    if (leaving->isNull())
        *leaving = copyOf (scene, area);

    if (coming->isNull())
    {
        redrawTube (index, tube);
    }
    else
    {
        // Around the windows the kept picture is the panel, as the scene already holds it.
        const juce::Image::BitmapData source (*coming, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData target (scene, juce::Image::BitmapData::writeOnly);

        for (const auto& window : tube.windows)
        {
            const auto pixels = toPixels (window).getIntersection (area);

            for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
                std::memcpy (target.getPixelPointer (pixels.getX(), y),
                             source.getPixelPointer (pixels.getX() - area.getX(), y - area.getY()),
                             (size_t) (pixels.getWidth() * source.pixelStride));
        }
    }

    framesShown[index] = tube.frame;
}

juce::Image PanelScene::copyOf (const juce::Image& image, juce::Rectangle<int> area)
{
    // Byte for byte: drawing a copy would blend it onto a cleared image, slower to the same end.
    juce::Image copy (image.getFormat(), area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (target.getLinePointer (y), source.getPixelPointer (area.getX(), area.getY() + y),
                     (size_t) (area.getWidth() * source.pixelStride));

    return copy;
}

juce::Image* PanelScene::keptTube (size_t index, int frame)
{
    if (frame == -1)
        return &keptTubes[index].back();

    return juce::isPositiveAndBelow (frame, numTubeFrames) ? &keptTubes[index][(size_t) frame] : nullptr;
}

void PanelScene::redrawTube (size_t index, const Tube& tube)
{
    const auto area = tubeAreas[index];

    // The same steps as a full build, on the same pixels: the tube onto a cleared area, the panel over it.
    scene.clear (area);
    {
        juce::Graphics g (scene);
        drawInWindowCoordinates (g);
        drawTube (g, tube);
    }

    {
        juce::Graphics g (scene);
        g.drawImageAt (panelOverTubes[index], area.getX(), area.getY());
    }
}

void PanelScene::drawTube (juce::Graphics& g, const Tube& tube) const
{
    if (tube.frame < 0 || tube.frame >= numTubeFrames)
        return;

    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (tube.windows);
    g.drawImage (frames[(size_t) tube.frame], tube.area, juce::RectanglePlacement::stretchToFit);
}

void PanelScene::drawInWindowCoordinates (juce::Graphics& g) const
{
    g.addTransform (juce::AffineTransform::scale (pixelScale));
}

juce::Rectangle<int> PanelScene::toPixels (juce::Rectangle<int> area) const
{
    return (area.toFloat() * pixelScale).getSmallestIntegerContainer();
}
