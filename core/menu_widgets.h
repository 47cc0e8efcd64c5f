// menu_widgets.h - the indices of the menu widgets in the Engine's arrays, fixed by their creation order.
#pragma once

// Names the menu widgets by their positions in the Engine's vectors. The last enumerator of each
// list is its length: it sizes the matching layout table and ends the creation loop. A new value
// needs a row at the same place in that table, because every later index moves up by one.
enum menuButton_t : int {
    btnLife, btnInternet, btnLogin, btnPlay, btnQuit, btnCreate, btnListBack, btnPlayersMore, btnPlayersLess,
    btnLaunchGame, btnCreateBack, mapBox, btnSpare12, btnHostStart, btnHostBack, btnSearchBack, btnJoinStart,
    btnJoinBack, btnListUp, btnListDown, btnModeCtf, btnModeDuel, btnModeFfa, optPrivate, btnPrivate, btnBack,
    btnTournaments, btnTournamentBack, btnTournamentNext, btnTournamentPrev, btnTournamentTeams, btnTournamentPlay,
    btnTeamsBack, btnSpare33, btnSpare34, btnDamageNormal, btnDamageFriendly, btnDamageSelf, btnOperatorOn,
    btnOperatorOff, btnMapPicture, btnConfirm, btnCreateAccount, btnLan, btnLanJoin, btnLanCreate, btnRefresh,
    btnLogout, btnModeSniper, optThirdPerson, optHeadshots, optAutoBalance, btnWaiting, optFriendly, btnModeTeam,
    MENU_BUTTON_COUNT
};

// Goes with panelLayouts; pnlTitle, index 0, is the row with the null text.
enum menuPanel_t : int {
    pnlTitle, pnlSpare1, pnlInfo, pnlGameList, pnlSearching, pnlPlayersLabel, pnlModeLabel, pnlEmpty7,
    pnlDamageLabel, pnlEmpty9, pnlPasswordLabel, pnlPasswordDefault, pnlStatus, pnlTimed, pnlDescription,
    pnlRules, pnlStats, pnlMaxPlayers, MENU_PANEL_COUNT
};

// Goes with boxLayouts in the same way.
enum menuBox_t : int {
    boxLoginName, boxLoginPassword, boxNewName, boxNewPassword, boxNewEmail, boxGamePassword, boxGameRules,
    boxLanName, boxServerAddress, boxChatMessage, boxJoinPassword, boxLobbyChat, MENU_BOX_COUNT
};
