/*
 * Fills the panel with hexagonal tiles. layOut takes the windows and star buttons from
 * PanelLayout, then marks them and the reserved zones in an Occupancy map with one byte per panel
 * pixel. After that it tries shuffled filler positions, one size after another. A candidate stays
 * if a random draw falls below the density at its centre and fits finds no taken pixel within the
 * tile and its gap. Each accepted tile is marked before the next is tried, which is what keeps the
 * fillers apart.
 */
#include "HexField.h"
#include "Canvas.h"
#include "PanelLayout.h"

namespace HexField
{
    namespace
    {
        constexpr float gap = 7.0f;
        // Largest first, because small tiles placed earlier would break up the room the big ones
        // need.
        constexpr float fillerSizes[] { 78.0f, 52.0f, 39.0f, 26.0f };
        const float hexagonAspect = std::sqrt (3.0f) * 0.5f;
        constexpr juce::uint32 packingSeed = 0x5eed1e5u;

        // Pixels already taken by a tile or kept free for the panel's other parts.
        class Occupancy
        {
        public:
            Occupancy() : taken ((size_t) (PanelLayout::width * PanelLayout::height), 0) {}

            // The test gets pixel centres, hence the added 0.5. The box must enclose the whole
            // shape, as pixels outside it are not looked at.
            template <typename Test>
            bool anyTaken (juce::Rectangle<float> box, Test&& inside) const
            {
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
                // Clipping to the panel keeps the indices into taken valid for tiles that hang
                // over an edge: a box from x = -58.5 to 19.5 yields columns 0 to 19.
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
            return [=] (float x, float y)
            {
                const auto dx = std::abs (x - centre.x), dy = std::abs (y - centre.y);
                // The corners point left and right: the half width allowed shrinks from width / 2
                // on the centre line to width / 4 at the flat top and bottom, so from 26 to 13 for
                // a tile 52 wide.
                return dy <= height * 0.5f && dx <= width * 0.5f - dy * width / (2.0f * height);
            };
        }

        juce::Rectangle<float> hexagonBox (juce::Point<float> centre, float width, float height)
        {
            return { centre.x - width * 0.5f, centre.y - height * 0.5f, width, height };
        }

        // Marks the bare tile; fits adds the gap round the candidate, so it counts once between
        // two tiles.
        void takeHexagon (Occupancy& occupancy, const Tile& tile)
        {
            occupancy.take (hexagonBox (tile.centre, tile.width, tile.height), hexagonTest (tile.centre, tile.width, tile.height));
        }

        bool fits (const Occupancy& occupancy, const Tile& tile)
        {
            // Moving the slanted sides out by 7 moves the corner between them by 7 / cos 30° =
            // 8.08, so a tile 52 wide is tested as about 68.2 by 59.
            const auto slantGrowth = gap / std::cos (juce::MathConstants<float>::pi / 6.0f);
            const auto width = tile.width + 2.0f * slantGrowth, height = tile.height + 2.0f * gap;
            const auto box = hexagonBox (tile.centre, width, height);
            // Only the right and bottom edges are checked here; on the left a tile may be cut by
            // the panel's edge.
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

        // How likely a tile is at a point: certain near the windows and stars, fading away from them.
        float density (juce::Point<float> point)
        {
            struct Attractor { juce::Point<float> centre; float radius; };
            static const Attractor attractors[] {
                { { 280.0f, 830.0f }, 250.0f }, { { 705.0f, 480.0f }, 190.0f }, { { 470.0f, 560.0f }, 120.0f },
                { { 60.0f, 1080.0f }, 130.0f }, { { 205.0f, 1040.0f }, 150.0f }, { { 470.0f, 800.0f }, 130.0f },
                { { 540.0f, 330.0f }, 90.0f }
            };

            float best = 0.0f;
            for (const auto& a : attractors)
            {
                const auto d = point.getDistanceFrom (a.centre) / a.radius;
                // The strongest attractor decides, not the sum. A radius of 250 gives 1 up to 150
                // pixels from the centre, 0.6 at 250 and 0 from 400 on.
                best = juce::jmax (best, juce::jlimit (0.0f, 1.0f, 1.6f - d));
            }
            return best;
        }
    }

    std::vector<Tile> layOut()
    {
        std::vector<Tile> tiles;
        Occupancy occupancy;

        for (const auto& w : PanelLayout::windows)
        {
            const auto slantGrowth = windowRim / std::cos (juce::MathConstants<float>::pi / 6.0f);
            tiles.push_back ({ { w.centreX, w.centreY }, w.width + 2.0f * slantGrowth, w.height + 2.0f * windowRim, Kind::window });
        }
        for (const auto& s : PanelLayout::starButtons)
            tiles.push_back ({ s.centre(), s.size, s.size * hexagonAspect, Kind::star });
        for (const auto& tile : tiles)
            takeHexagon (occupancy, tile);

        // Windows and stars do not go through fits, so these zones hold back only the fillers.
        keepClear (occupancy);

        // One generator serves the shuffles and the draws of all sizes, so changing the candidates
        // of one size also changes the tiles of the sizes after it.
        Canvas::Random random (packingSeed);
        for (const auto size : fillerSizes)
        {
            // Candidates lie much closer than tiles can: for size 52, 13 pixels apart across and
            // about 11.3 down.
            const auto step = size / 4.0f;
            std::vector<juce::Point<float>> candidates;
            for (auto y = PanelLayout::topStripBottom; y < (float) PanelLayout::height; y += step * hexagonAspect)
                for (auto x = -size * 0.25f; x < (float) PanelLayout::width; x += step)
                    candidates.emplace_back (x, y);

            // A fixed shuffle, so the packing looks grown rather than ruled, and is the same every run.
            for (size_t i = candidates.size(); i > 1; --i)
                std::swap (candidates[i - 1], candidates[random.next() % i]);

            for (const auto& centre : candidates)
            {
                const Tile tile { centre, size, size * hexagonAspect, Kind::filler };
                // The draw comes first, so the costly pixel scan runs only for candidates that
                // pass it, and each candidate uses one draw whether it fits or not.
                if (random.nextFloat() < density (centre) && fits (occupancy, tile))
                {
                    // Listing and marking belong together: an unmarked tile could be overlapped by
                    // a later one.
                    tiles.push_back (tile);
                    takeHexagon (occupancy, tile);
                }
            }
        }
        return tiles;
    }
}
