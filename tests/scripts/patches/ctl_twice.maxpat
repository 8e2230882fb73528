{
	"patcher": {
		"fileversion": 1,
		"boxes": [
			{
				"box": {
					"id": "go",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					],
					"text": "r ctl-go"
				}
			},
			{
				"box": {
					"id": "a",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"text": "ctl_addn 10 left"
				}
			},
			{
				"box": {
					"id": "b",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						200,
						60,
						60.0,
						22.0
					],
					"text": "ctl_addn 100 right"
				}
			},
			{
				"box": {
					"id": "bp",
					"maxclass": "bpatcher",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						400,
						60,
						60.0,
						22.0
					],
					"name": "ctl_addn.maxpat",
					"args": [
						1000,
						"bp"
					]
				}
			},
			{
				"box": {
					"id": "em",
					"maxclass": "bpatcher",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						600,
						60,
						60.0,
						22.0
					],
					"embed": 1,
					"args": [
						3
					],
					"patcher": {
						"fileversion": 1,
						"boxes": [
							{
								"box": {
									"id": "in",
									"maxclass": "inlet",
									"numinlets": 0,
									"numoutlets": 1,
									"patching_rect": [
										20,
										20,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "mul",
									"maxclass": "newobj",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										20,
										60,
										60.0,
										22.0
									],
									"text": "* #1"
								}
							},
							{
								"box": {
									"id": "out",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										20,
										100,
										60.0,
										22.0
									]
								}
							}
						],
						"lines": [
							{
								"patchline": {
									"source": [
										"in",
										0
									],
									"destination": [
										"mul",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"mul",
										0
									],
									"destination": [
										"out",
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
					"id": "pa",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						100,
						60.0,
						22.0
					],
					"text": "s ctl-out"
				}
			},
			{
				"box": {
					"id": "ghost",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						140,
						60.0,
						22.0
					],
					"text": "nosuchthing"
				}
			},
			{
				"box": {
					"id": "ghost2",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						180,
						60.0,
						22.0
					],
					"text": "nosuchthing 2"
				}
			},
			{
				"box": {
					"id": "win",
					"maxclass": "jit.pwindow",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						220,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "poly",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						260,
						60.0,
						22.0
					],
					"text": "poly~ voice 4"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"go",
						0
					],
					"destination": [
						"a",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"go",
						0
					],
					"destination": [
						"b",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"go",
						0
					],
					"destination": [
						"bp",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"go",
						0
					],
					"destination": [
						"em",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"a",
						0
					],
					"destination": [
						"pa",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"b",
						0
					],
					"destination": [
						"pa",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"bp",
						0
					],
					"destination": [
						"pa",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"em",
						0
					],
					"destination": [
						"pa",
						0
					]
				}
			}
		]
	}
}