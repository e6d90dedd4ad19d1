/*
 * Packs hexagonal tiles of decreasing size around the tube windows and star buttons. The windows
 * and stars give the seed tiles, which are marked in a per-pixel map of the panel together with
 * the areas to keep clear. A grid of candidate centres, sorted by distance from the seeds, is then
 * walked once for each tile size, and each tile that fits is marked at once so that later ones
 * avoid it. The seeds and clear areas must be marked before the first filler is tried. No
 * randomness is involved, so the layout depends only on the panel's measurements.
 */
#include "HexField.h"
#include "editor/PanelLayout.h"

namespace HexField
{
    namespace
    {
        constexpr float gap = 7.0f;
        // Widths in falling order. The packing relies on that order, since small tiles placed
        // first would take the room of the large ones.
        constexpr float fillerSizes[] { 78.0f, 64.0f, 52.0f, 44.0f, 36.0f, 28.0f, 21.0f };
        constexpr float largestFiller = 80.0f;
        constexpr float fieldReach = 330.0f;
        constexpr float fadePower = 0.9f;
        constexpr float candidateStep = 4.0f;
        const float hexagonAspect = std::sqrt (3.0f) * 0.5f;

        // Pixels already taken by a tile or kept free for the panel's other parts.
        class Occupancy
        {
        public:
            // One byte for each panel pixel, row by row, all free at the start.
            Occupancy() : taken ((size_t) (PanelLayout::width * PanelLayout::height), 0) {}

            template <typename Test>
            bool anyTaken (juce::Rectangle<float> box, Test&& inside) const
            {
                // A shape covers a pixel if it contains the pixel's centre, hence the added 0.5;
                // take uses the same rule.
                for (auto [x, y] : pixelsIn (box))
                    if (inside ((float) x + 0.5f, (float) y + 0.5f) && taken[(size_t) (y * PanelLayout::width + x)])
                        return true;
                return false;
            }

            template <typename Test>
            void take (juce::Rectangle<float> box, Test&& inside)
            {
                for (auto [x, y] : pixelsIn (box))
                    if (inside ((float) x + 0.5f, (float) y + 0.5f))
                        taken[(size_t) (y * PanelLayout::width + x)] = 1;
            }

        private:
            static std::vector<std::pair<int, int>> pixelsIn (juce::Rectangle<float> box)
            {
                // Clipping to the panel lets shapes hang over its edges without reaching outside
                // the map. A box wholly outside yields no pixels and so counts as free.
                const auto area = box.getSmallestIntegerContainer().getIntersection ({ PanelLayout::width, PanelLayout::height });
                std::vector<std::pair<int, int>> pixels;
                pixels.reserve ((size_t) (area.getWidth() * area.getHeight()));
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        pixels.emplace_back (x, y);
                return pixels;
            }

            std::vector<juce::uint8> taken;
        };

        auto hexagonTest (juce::Point<float> centre, float width, float height)
        {
            return [=] (float x, float y) {
                const auto dx = std::abs (x - centre.x), dy = std::abs (y - centre.y);
                // The width allowed shrinks with the distance from the middle: for a tile 80 wide,
                // dx may be 40 at the centre line but only 20 at the top edge.
                return dy <= height * 0.5f && dx <= width * 0.5f - dy * width / (2.0f * height);
            };
        }

        juce::Rectangle<float> hexagonBox (juce::Point<float> centre, float width, float height)
        {
            return { centre.x - width * 0.5f, centre.y - height * 0.5f, width, height };
        }

        void takeHexagon (Occupancy& occupancy, const Tile& tile)
        {
            occupancy.take (hexagonBox (tile.centre, tile.width, tile.height), hexagonTest (tile.centre, tile.width, tile.height));
        }

        bool fits (const Occupancy& occupancy, const Tile& tile)
        {
            // Only the new tile is grown by the gap, while those on the map have their true size,
            // so neighbours end up 7 apart and not 14. A tile 78 wide is tested at about 94.2.
            const auto slantGrowth = gap / std::cos (juce::MathConstants<float>::pi / 6.0f);
            const auto width = tile.width + 2.0f * slantGrowth, height = tile.height + 2.0f * gap;
            const auto box = hexagonBox (tile.centre, width, height);
            // The grown tile must stay 20 pixels from the right and bottom edges. The left edge
            // has no such limit, so tiles may be cut off there; at the top the cleared strip holds
            // them back.
            if (box.getRight() > (float) PanelLayout::width - 20.0f || box.getBottom() > (float) PanelLayout::height - 20.0f)
                return false;
            return ! occupancy.anyTaken (box, hexagonTest (tile.centre, width, height));
        }

        // Parts of the panel the field keeps clear of: the top strip, the word mark, the knob
        // column, and the logo, LED and information corner at the bottom.
        void keepClear (Occupancy& occupancy)
        {
            const auto rectangle = [] (float, float) { return true; };
            occupancy.take ({ 0.0f, 0.0f, (float) PanelLayout::width, PanelLayout::topStripBottom + 22.0f }, rectangle);
            occupancy.take ({ 0.0f, 0.0f, 560.0f, 430.0f }, rectangle);
            occupancy.take ({ 560.0f, 655.0f, 340.0f, 918.0f }, rectangle);
            occupancy.take ({ 0.0f, 1380.0f, 900.0f, 193.0f }, rectangle);
        }

        // The field reaches less far into the plain upper middle of the panel, beside the word mark.
        float reachScale (juce::Point<float> point)
        {
            // The product is 1 up to x 470 and y 360, and 0 from x 620 or y 560 onwards. Where it
            // is 1, distances count 2.5 times, so the reach falls from 330 to 132.
            const auto upperMiddle = juce::jlimit (0.0f, 1.0f, (560.0f - point.y) / 200.0f) * juce::jlimit (0.0f, 1.0f, (620.0f - point.x) / 150.0f);
            return 1.0f + 1.5f * upperMiddle;
        }

        std::vector<Tile> seedTiles()
        {
            std::vector<Tile> tiles;
            for (const auto& w : PanelLayout::tubeWindows())
            {
                // The seed is the window grown by the rim: 6 on every side adds about 13.9 to the
                // width and 12 to the height.
                const auto slantGrowth = windowRim / std::cos (juce::MathConstants<float>::pi / 6.0f);
                tiles.push_back ({ { w.centreX, w.centreY }, w.width + 2.0f * slantGrowth, w.height + 2.0f * windowRim });
            }
            for (const auto& s : PanelLayout::starButtons)
                tiles.push_back ({ s.centre(), s.width, s.width * hexagonAspect });
            return tiles;
        }

        struct Candidate
        {
            float distance;   // from the nearest seed tile, stretched by reachScale
            juce::Point<float> centre;
        };

        // Every place in reach of the seeds, nearest first.
        std::vector<Candidate> candidatesByDistance (const std::vector<Tile>& seeds)
        {
            const auto distanceFromSeeds = [&seeds] (juce::Point<float> point) {
                auto nearest = std::numeric_limits<float>::max();
                // Half the seed's height is taken off, so the distance counts roughly from the
                // tile's edge and is negative inside it.
                for (const auto& seed : seeds)
                    nearest = juce::jmin (nearest, point.getDistanceFrom (seed.centre) - seed.height * 0.5f);
                return nearest;
            };

            std::vector<Candidate> candidates;
            // The centres lie 4 pixels apart, a finer grid would pack more tightly but cost more
            // tests.
            for (auto y = PanelLayout::topStripBottom; y < (float) PanelLayout::height; y += candidateStep)
            {
                for (auto x = -candidateStep; x < (float) PanelLayout::width; x += candidateStep)
                {
                    const juce::Point<float> centre (x, y);
                    const auto distance = distanceFromSeeds (centre) * reachScale (centre);
                    if (distance < fieldReach)
                        candidates.push_back ({ distance, centre });
                }
            }
            // Stable sorting keeps places of equal distance in scanning order, from top to bottom
            // and left to right, so the layout does not depend on the sort's implementation.
            std::stable_sort (candidates.begin(), candidates.end(), [] (const auto& a, const auto& b) { return a.distance < b.distance; });
            return candidates;
        }
    }

    std::vector<Tile> layOut()
    {
        auto tiles = seedTiles();
        Occupancy occupancy;
        for (const auto& tile : tiles)
            takeHexagon (occupancy, tile);
        keepClear (occupancy);

        // The field grows outwards from the windows and stars, its tiles shrinking with distance
        // until it fades out. The largest tiles go first, each where it is allowed and still fits;
        // the smaller ones fill in around them.
        const auto candidates = candidatesByDistance (tiles);
        for (const auto size : fillerSizes)
        {
            for (const auto& candidate : candidates)
            {
                // Near the seeds the limit is 80, so every size may be used. At a distance of 165
                // it is about 42.9, which rules out 44 but allows 36, and beyond about 255 even 21
                // is too large. Candidates are always nearer than fieldReach, so the base of the
                // power stays positive.
                const auto largest = largestFiller * std::pow (1.0f - juce::jmax (0.0f, candidate.distance) / fieldReach, fadePower);
                const Tile tile { candidate.centre, size, size * hexagonAspect };
                // The cheap size comparison comes first and spares most of the pixel tests.
                if (size <= largest && fits (occupancy, tile))
                {
                    tiles.push_back (tile);
                    takeHexagon (occupancy, tile);
                }
            }
        }
        return tiles;
    }
}
