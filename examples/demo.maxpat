{
	"patcher": {
		"fileversion": 1,
		"appversion": {
			"major": 8,
			"minor": 5,
			"revision": 6,
			"architecture": "x64",
			"modernui": 1
		},
		"classnamespace": "box",
		"rect": [
			100.0,
			100.0,
			480.0,
			240.0
		],
		"gridsize": [
			15.0,
			15.0
		],
		"boxes": [
			{
				"box": {
					"id": "title",
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						10,
						120.0,
						22.0
					],
					"text": "Loom demo: a ring-modulated tone (vector operators), a sound file played through stash~ and stashlookup~, and voices hosted by patchpool~, mixed into dac~."
				}
			},
			{
				"box": {
					"id": "sub-ringmod",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 2,
					"patching_rect": [
						20,
						60,
						120.0,
						22.0
					],
					"text": "p ringmod",
					"patcher": {
						"fileversion": 1,
						"appversion": {
							"major": 8,
							"minor": 5,
							"revision": 0,
							"architecture": "x64",
							"modernui": 1
						},
						"rect": [
							100.0,
							100.0,
							520.0,
							440.0
						],
						"boxes": [
							{
								"box": {
									"id": "obj-1",
									"maxclass": "newobj",
									"text": "sig~ 57",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										20.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-2",
									"maxclass": "newobj",
									"text": "qnote2hz~",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										60.0,
										70.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-3",
									"maxclass": "newobj",
									"text": "cycle~",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										100.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-4",
									"maxclass": "newobj",
									"text": "sig~ 64",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										160.0,
										20.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-5",
									"maxclass": "newobj",
									"text": "qnote2hz~",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										160.0,
										60.0,
										70.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-6",
									"maxclass": "newobj",
									"text": "cycle~",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										160.0,
										100.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-7",
									"maxclass": "newobj",
									"text": "qmul~",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										150.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-8",
									"maxclass": "newobj",
									"text": "qmul~ 2.5",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										190.0,
										70.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-9",
									"maxclass": "newobj",
									"text": "qsine~",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										230.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-10",
									"maxclass": "newobj",
									"text": "phasor~ 0.5",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										300.0,
										100.0,
										80.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-11",
									"maxclass": "newobj",
									"text": "qmul~ -30",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										300.0,
										150.0,
										70.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-12",
									"maxclass": "newobj",
									"text": "qdec2lin~",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										300.0,
										190.0,
										70.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-13",
									"maxclass": "newobj",
									"text": "qmul~",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										280.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-14",
									"maxclass": "newobj",
									"text": "qmul~ 0.3",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										320.0,
										70.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "gain-l",
									"maxclass": "newobj",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										20,
										420,
										120.0,
										22.0
									],
									"text": "qmul~ 0.8"
								}
							},
							{
								"box": {
									"id": "gain-r",
									"maxclass": "newobj",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										160,
										420,
										120.0,
										22.0
									],
									"text": "qmul~ 0.8"
								}
							},
							{
								"box": {
									"id": "out-l",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										20,
										470,
										120.0,
										22.0
									],
									"text": ""
								}
							},
							{
								"box": {
									"id": "out-r",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										160,
										470,
										120.0,
										22.0
									],
									"text": ""
								}
							}
						],
						"lines": [
							{
								"patchline": {
									"source": [
										"obj-1",
										0
									],
									"destination": [
										"obj-2",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-2",
										0
									],
									"destination": [
										"obj-3",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-4",
										0
									],
									"destination": [
										"obj-5",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-5",
										0
									],
									"destination": [
										"obj-6",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-3",
										0
									],
									"destination": [
										"obj-7",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-6",
										0
									],
									"destination": [
										"obj-7",
										1
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-7",
										0
									],
									"destination": [
										"obj-8",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-8",
										0
									],
									"destination": [
										"obj-9",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-10",
										0
									],
									"destination": [
										"obj-11",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-11",
										0
									],
									"destination": [
										"obj-12",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-9",
										0
									],
									"destination": [
										"obj-13",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-12",
										0
									],
									"destination": [
										"obj-13",
										1
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-13",
										0
									],
									"destination": [
										"obj-14",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-14",
										0
									],
									"destination": [
										"gain-l",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-14",
										0
									],
									"destination": [
										"gain-r",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"gain-l",
										0
									],
									"destination": [
										"out-l",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"gain-r",
										0
									],
									"destination": [
										"out-r",
										0
									]
								}
							}
						]
					}
				}
			},
			{
				"box": {
					"id": "sub-stash",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 2,
					"patching_rect": [
						170,
						60,
						120.0,
						22.0
					],
					"text": "p stash",
					"patcher": {
						"fileversion": 1,
						"appversion": {
							"major": 8,
							"minor": 5,
							"revision": 0,
							"architecture": "x64",
							"modernui": 1
						},
						"rect": [
							100.0,
							100.0,
							480.0,
							320.0
						],
						"boxes": [
							{
								"box": {
									"id": "obj-1",
									"maxclass": "newobj",
									"text": "stash~ stashdemo stash-demo.wav",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"bang"
									],
									"patching_rect": [
										20.0,
										20.0,
										200.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-2",
									"maxclass": "newobj",
									"text": "loadbang",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"bang"
									],
									"patching_rect": [
										240.0,
										20.0,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-3",
									"maxclass": "message",
									"text": "interp hermite",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										""
									],
									"patching_rect": [
										240.0,
										60.0,
										90.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-4",
									"maxclass": "newobj",
									"text": "phasor~ 0.666646",
									"numinlets": 2,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										60.0,
										100.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "obj-5",
									"maxclass": "newobj",
									"text": "stashlookup~ stashdemo 0 66152",
									"numinlets": 1,
									"numoutlets": 1,
									"outlettype": [
										"signal"
									],
									"patching_rect": [
										20.0,
										110.0,
										200.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "gain-l",
									"maxclass": "newobj",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										20,
										420,
										120.0,
										22.0
									],
									"text": "qmul~ 0.5"
								}
							},
							{
								"box": {
									"id": "gain-r",
									"maxclass": "newobj",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										160,
										420,
										120.0,
										22.0
									],
									"text": "qmul~ 0.5"
								}
							},
							{
								"box": {
									"id": "out-l",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										20,
										470,
										120.0,
										22.0
									],
									"text": ""
								}
							},
							{
								"box": {
									"id": "out-r",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										160,
										470,
										120.0,
										22.0
									],
									"text": ""
								}
							}
						],
						"lines": [
							{
								"patchline": {
									"source": [
										"obj-2",
										0
									],
									"destination": [
										"obj-3",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-3",
										0
									],
									"destination": [
										"obj-5",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-4",
										0
									],
									"destination": [
										"obj-5",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-5",
										0
									],
									"destination": [
										"gain-l",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-5",
										0
									],
									"destination": [
										"gain-r",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"gain-l",
										0
									],
									"destination": [
										"out-l",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"gain-r",
										0
									],
									"destination": [
										"out-r",
										0
									]
								}
							}
						]
					}
				}
			},
			{
				"box": {
					"id": "sub-pool",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 2,
					"patching_rect": [
						320,
						60,
						120.0,
						22.0
					],
					"text": "p pool",
					"patcher": {
						"fileversion": 1,
						"boxes": [
							{
								"box": {
									"id": "obj-1",
									"maxclass": "newobj",
									"text": "loadbang",
									"patching_rect": [
										30,
										30,
										100,
										22
									]
								}
							},
							{
								"box": {
									"id": "obj-2",
									"maxclass": "message",
									"text": "loadpatch voice 277.18 0.12 2, loadpatch voice 329.63 0.12 1, loadpatch voice 440 0.08 2",
									"patching_rect": [
										140,
										30,
										100,
										22
									]
								}
							},
							{
								"box": {
									"id": "obj-3",
									"maxclass": "newobj",
									"text": "phasor~ 0.25",
									"patching_rect": [
										250,
										30,
										100,
										22
									]
								}
							},
							{
								"box": {
									"id": "obj-4",
									"maxclass": "newobj",
									"text": "patchpool~ voice declareio 1 2 1 0 2 args 220 0.15 1",
									"patching_rect": [
										360,
										30,
										100,
										22
									]
								}
							},
							{
								"box": {
									"id": "obj-6",
									"maxclass": "comment",
									"text": "four voices in a patchpool~ on two threads, swelling with the ramp",
									"patching_rect": [
										140,
										90,
										100,
										22
									]
								}
							},
							{
								"box": {
									"id": "gain-l",
									"maxclass": "newobj",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										20,
										420,
										120.0,
										22.0
									],
									"text": "qmul~ 0.7"
								}
							},
							{
								"box": {
									"id": "gain-r",
									"maxclass": "newobj",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										160,
										420,
										120.0,
										22.0
									],
									"text": "qmul~ 0.7"
								}
							},
							{
								"box": {
									"id": "out-l",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										20,
										470,
										120.0,
										22.0
									],
									"text": ""
								}
							},
							{
								"box": {
									"id": "out-r",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										160,
										470,
										120.0,
										22.0
									],
									"text": ""
								}
							}
						],
						"lines": [
							{
								"patchline": {
									"source": [
										"obj-1",
										0
									],
									"destination": [
										"obj-2",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-2",
										0
									],
									"destination": [
										"obj-4",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-3",
										0
									],
									"destination": [
										"obj-4",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-4",
										0
									],
									"destination": [
										"gain-l",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"obj-4",
										1
									],
									"destination": [
										"gain-r",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"gain-l",
										0
									],
									"destination": [
										"out-l",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"gain-r",
										0
									],
									"destination": [
										"out-r",
										0
									]
								}
							}
						]
					}
				}
			},
			{
				"box": {
					"id": "dac",
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 0,
					"patching_rect": [
						20,
						120,
						120.0,
						22.0
					],
					"text": "dac~ 1 2"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"sub-ringmod",
						0
					],
					"destination": [
						"dac",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub-ringmod",
						1
					],
					"destination": [
						"dac",
						1
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub-stash",
						0
					],
					"destination": [
						"dac",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub-stash",
						1
					],
					"destination": [
						"dac",
						1
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub-pool",
						0
					],
					"destination": [
						"dac",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub-pool",
						1
					],
					"destination": [
						"dac",
						1
					]
				}
			}
		]
	}
}