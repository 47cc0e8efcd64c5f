// engine_init.cpp - Engine::init (splash, GL state, every owned object, cameras), Engine::resize
// and Engine::onUserMessage.
#include <GL/gl.h>
#include <GL/glu.h>

#include "core/data_files.h"
#include "core/energy_bar.h"
#include "core/engine.h"
#include "core/frame_trace.h"
#include "graphics/chat_box.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/news_ticker.h"
#include "graphics/texture_cache.h"
#include "map/gl_state.h"
#include "map/world.h"
#include "platform/session/session_address.h"

mat4_t viewModelMatrix;
mat4_t viewModelScaledMatrix;

namespace {
void placeCamera(camera_t& c, float ax, float ay, float az) {
    c.position = {388, 545, -73};
    c.angles[0] = ax;
    c.angles[1] = ay;
    c.angles[2] = az;
    c.buildView();
}

GLenum pixelFormatOf(const image_t& image) { return image.bits == 32 ? GL_RGBA : GL_RGB; }

// The splash picture over the whole window, left on screen while the rest loads. A missing
// picture leaves an empty texture: the window shows white.
void showSplash(Engine& e, glTexture_t& splash) {
    glClear(GL_COLOR_BUFFER_BIT);
    e.swapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(-1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A fresh context has no culling or depth test; a later init must not hide the quad either.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    image_t picture;
    loadImageFile(dataPath(DATA_SPLASH).c_str(), picture);
    createTexture(&splash.name, picture.pixels, picture.width, picture.height, pixelFormatOf(picture), 6);
    picture.release();
    bindTexture(splash.name);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    traceFrameStep("splash");
    e.swapBuffers();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

Cchat* makeChatBox(float x, float y, float maxAge, font_t* font, const char* traceName) {
    Cchat* box = new Cchat(x, y, maxAge, font);
    box->clear();
    box->traceName = traceName;
    return box;
}
}  // namespace

void Engine::init() {
    glTexture_t splash;
    showSplash(*this, splash);

    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthRange(0.0, 0.5);
    glDepthFunc(GL_LEQUAL);

    players.clear();
    playerCount.store(0);
    mapName[0] = '\0';
    downloadHost[0] = '\0';
    explosionPoints.clear();
    explosionOwners.clear();
    damageMode = DAMAGE_FRIENDLY;
    mouseYSign = 1;
    delete static_cast<sessionAddress_t*>(deviceAddress);
    delete static_cast<sessionAddress_t*>(hostAddress);
    deviceAddress = new sessionAddress_t;
    hostAddress = new sessionAddress_t;
    webClient.offline = config.debug;
    webClient.setHost(config.webHost);
    mouseScale = float(config.mouseSensitivity / 1000.0);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    menuMode = true;
    screenState.store(SCREEN_HOME);
    applyFixedGlState();

    musicPlayer = new Cmp3(filterGraph);
    musicPlayer->init(window);
    account = new account_t;
    account->outfit = allowedOutfits.empty() ? 0 : allowedOutfits[0];  // the first outfit the player may choose
    // A font that does not open throws; start-up reports it and ends the program.
    fonts[0] = new font_t(dataPath(DATA_FONT_A).c_str());
    fonts[1] = new font_t(dataPath(DATA_FONT_B).c_str());
    fonts[2] = new font_t(dataPath(DATA_FONT_C).c_str());
    newsTicker = new news_ticker(clientWidth, dataPath(DATA_FONT_C).c_str(), dataPath(DATA_BACKGROUND).c_str());

    mainChatBox = makeChatBox(10, 120, 10, fonts[0], "chat");
    centreChatBox = makeChatBox(float(clientWidth / 2), 0, 6, fonts[0], "centre");
    centreChatBox->ageing = false;
    centreChatBox->font = fonts[2];
    world.messageBox = centreChatBox;
    feedChatBox = makeChatBox(350, 60, 5, fonts[0], "feed");

    crosshair = new crosshair_t;
    crosshair->cell = config.crosshairCell;
    crosshair->size = config.crosshairSize + 1;
    hud = new hud_t;
    scoreBoard = new scoreBoard_t(dplayPeer, fonts[0]);

    image_t jeep;
    loadImageFile(dataPath(DATA_VEHICLE_TEXTURE).c_str(), jeep);
    vehicleTextureObject = new glTexture_t;
    createTexture(&vehicleTextureObject->name, jeep.pixels, jeep.width, jeep.height, pixelFormatOf(jeep), 0);
    jeep.release();
    vehicleTexture = vehicleTextureObject->name;

    delete energyBar;  // the destructor deletes it; a second init replaces it
    energyBar = new energyBar_t;
    textureManager = new texMan_t;
    makeEffectManagers();

    placeCamera(worldCamera, 0, 0, 90);
    placeCamera(viewCamera, 0, 0, 90);
    placeCamera(moveCamera, 0, 0, 0);
    infoLineShown = true;

    loadModelsAndWeapons();
    loadSounds();

    // The first-person weapon: Rx(-90) * Rz(90), and the same scaled by 0.3.
    mat4_t rx, rz;
    mat4SetRotationX(rx, -90);
    mat4SetRotationZ(rz, 90);
    mat4Mul(viewModelMatrix, rx, rz);
    viewModelScaledMatrix = viewModelMatrix;
    mat4Scale(viewModelScaledMatrix, 0.3f, 0.3f, 0.3f);

    createMenuWidgets();
    // The splash texture goes with `splash`.
}

void Engine::resize() {
    world.setProjection(clientWidth, clientHeight);
    halfWidth = int(clientWidth * 0.5);
    halfHeight = int(clientHeight * 0.5);
}

void Engine::onUserMessage() {
    if (musicPlayer) musicPlayer->handleEvents();
}
