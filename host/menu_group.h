// The plug-in's partial menu and its help: the menu group "MORVEK" from MORVEK.MNS beside the
// plug-in, with its pull-down menu at the end of the host's menu bar, and the KAZHELP command.
#pragma once

// Loads the menu group when the host does not have it yet and puts its pull-down menu on the
// menu bar. A missing or broken menu file, or a failing host call, ends this step quietly: the
// plug-in loads on without its menu.
void ZTLoadMenuGroup();

// KAZHELP: the about page of MORVEK.chm beside the plug-in.
void ZTKazHelpCommand();

// The menu of the build for the single-document host: written into the menu lists ("Menus" key)
// of every profile of every product of release R14 in the user's registry, which that host reads
// when it starts. A value already naming the group is brought up to date, never added twice.
void ZTWriteRegistryMenus();
