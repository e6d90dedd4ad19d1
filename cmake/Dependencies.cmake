# Everything comes from Debian's packages (scripts/setup installs them); nothing is downloaded.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's JUCE decodes audio with the system codecs, so whatever links juce_audio_formats links these.
set(VELORINA_CODEC_LIBRARIES FLAC vorbisenc vorbisfile vorbis ogg)
