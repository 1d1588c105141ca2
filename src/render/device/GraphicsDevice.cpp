#include "render/device/GraphicsDevice.h"

#include "model/Picture.h"
#include "model/StraightColour.h"

bool IGraphicsDevice::ReadTextureStraight(IDeviceTexture* texture, CPicture* picture)
{
    if (!ReadTexture(texture, picture))
        return false;
    UnfoldPremultiplied(picture->pixels.data(), picture->pixels.data(), picture->pixels.size());
    return true;
}
